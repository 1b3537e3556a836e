#pragma once

// The look of the selected input's strip group box.
inline constexpr char kSelectedStripSheet[] =
    "QGroupBox {background-color: orange;border: 2px solid orange;}";
