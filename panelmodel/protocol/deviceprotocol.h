#pragma once

// What the panel and the device say to each other: Control Change messages on
// two channels, the parameter names the panel knows them by, and the three
// command controllers.

#include <QMap>
#include <QString>

namespace DeviceProtocol {

constexpr int kEffectChannel = 15;                         // effect parameters and commands
constexpr int kEqualiserChannel = 14;                      // equaliser parameters
constexpr int kEffectStatus = 0xB0 | kEffectChannel;       // 0xBF
constexpr int kEqualiserStatus = 0xB0 | kEqualiserChannel; // 0xBE

constexpr int kSaveController = 125;    // store the configuration in the device
constexpr int kReadController = 126;    // read request; begin (0) and end markers of a dump
constexpr int kFactoryController = 127; // factory reset

// Controllers of the equaliser channel: LINE IN from 0, MIC IN from 62.
constexpr int kLineEqualiserBase = 0;
constexpr int kMicEqualiserBase = 62;

// The Control Change status byte of a channel.
constexpr int statusOf(int channel) {
    return 0xB0 | (channel & 0x0F);
}

// Channel 15: the 43 effect parameters (controllers 0 to 42) and the three
// commands (125 to 127), by parameter name.
QMap<QString, int> effectParameters();

// Channel 14: the 124 equaliser parameters by name, "Line IN EQ_" then
// "麦克风EQ_" followed by "Enable", "pregain", and "Filter<n>_<Enable, Type,
// H_F0, L_F0, Q or Gain>" for n = 1 to 10 (for example "Line IN EQ_Filter3_Q").
// The control table composes the same names for its rows: see the grid of
// composed names in controlmodel/controltable.h.
QMap<QString, int> equaliserParameters();

} // namespace DeviceProtocol
