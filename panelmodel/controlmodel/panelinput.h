#pragma once

// The device's two inputs, each with its own page, effect chain, controls and
// presets. The window's currentPage counts them 1 and 2, and the preset
// operations name them by their kinds "Preset" and "Preset2".
enum class PanelInput { LineIn, MicIn };
