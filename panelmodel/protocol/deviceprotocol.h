#pragma once

// What the panel and the device say to each other: Control Change messages on
// two channels, the parameter names the panel knows them by, and the three
// command controllers. Every parameter's identity lives here: its channel, its
// controller number and its name. The control table points each control at
// its entry, and the sender and the read-back take their numbers from here.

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

// The Control Change status byte of a channel.
constexpr int statusOf(int channel) {
    return 0xB0 | (channel & 0x0F);
}

// Channel 15: the effect parameters. Each one's value is its controller
// number: LINE IN's blocks from 0, then MIC IN's.
enum class EffectParameter {
    LineNoiseGateEnable, // 0
    LineNoiseGateThreshold,
    LineNoiseGateRatio,
    LineNoiseGateAttack,
    LineNoiseGateRelease,
    LinePregainEnable, // 5
    LinePregainMute,
    LinePregainGain,
    LineReverbEnable, // 8
    LineReverbDry,
    LineReverbWet,
    LineReverbWidth,
    LineReverbRoom,
    LineReverbDamping,
    Line3DEnable, // 14
    Line3DIntensity,
    LinePostGainEnable, // 16
    LinePostGainMute,
    LinePostGainGain,
    MicNoiseGateEnable, // 19
    MicNoiseGateThreshold,
    MicNoiseGateRatio,
    MicNoiseGateAttack,
    MicNoiseGateRelease,
    MicPregainEnable, // 24
    MicPregainMute,
    MicPregainGain,
    MicChorusEnable, // 27
    MicChorusDelayLength,
    MicChorusModulationDepth,
    MicChorusModulationRate,
    MicChorusFeedback,
    MicChorusDry,
    MicChorusWet,
    MicReverbEnable, // 34
    MicReverbDry,
    MicReverbWet,
    MicReverbWidth,
    MicReverbRoom,
    MicReverbDamping,
    MicPostGainEnable, // 40
    MicPostGainMute,
    MicPostGainGain, // 42
};
constexpr int kEffectParameterCount = int(EffectParameter::MicPostGainGain) + 1;

// Channel 14: each input's equaliser has its own two parameters, then six for
// each of its ten filters, in the order of these enums.
enum class EqualiserPart { Enable, Pregain };
enum class FilterPart {
    Enable,
    Type,          // a filter-type code
    FrequencyHigh, // frequency, high 7 bits
    FrequencyLow,  // frequency, low 7 bits
    Q,
    Gain,
};
constexpr int kEqualiserPartCount = int(EqualiserPart::Pregain) + 1;
constexpr int kFilterPartCount = int(FilterPart::Gain) + 1;
constexpr int kFilterCount = 10;
constexpr int kEqualiserParameterCount = kEqualiserPartCount + kFilterCount * kFilterPartCount;

// Controllers of the equaliser channel: LINE IN from 0, MIC IN right after it.
constexpr int kLineEqualiserBase = 0;
constexpr int kMicEqualiserBase = kLineEqualiserBase + kEqualiserParameterCount;

// A run of controller numbers on one channel, both ends included.
struct ControllerRange {
    int first = 0;
    int last = -1;
    constexpr bool contains(int controller) const {
        return controller >= first && controller <= last;
    }
};

// One input's share of the two channels.
struct InputParameters {
    ControllerRange effects; // on the effect channel
    int equaliserBase = 0;   // its equaliser's first controller on the equaliser channel

    constexpr ControllerRange equaliser() const {
        return {equaliserBase, equaliserBase + kEqualiserParameterCount - 1};
    }
    // Whether a message with this status and controller carries one of this
    // input's parameters.
    constexpr bool contains(int status, int controller) const {
        return (status == kEffectStatus && effects.contains(controller)) ||
               (status == kEqualiserStatus && equaliser().contains(controller));
    }
};

inline constexpr InputParameters kLineIn{
    {int(EffectParameter::LineNoiseGateEnable), int(EffectParameter::LinePostGainGain)},
    kLineEqualiserBase};
inline constexpr InputParameters kMicIn{
    {int(EffectParameter::MicNoiseGateEnable), int(EffectParameter::MicPostGainGain)},
    kMicEqualiserBase};

// One device parameter as it travels: the channel, the controller number and
// the name the panel sends it by.
struct Parameter {
    int channel = kEffectChannel;
    int controller = -1; // -1: no such parameter
    QString name;

    int status() const { return statusOf(channel); }
};

// The entries of the protocol's table. They live as long as the program. A
// filter outside 1..kFilterCount, or an input other than kLineIn and kMicIn,
// gives an entry with controller -1 and an empty name, and a warning.
const Parameter& effectParameter(EffectParameter parameter);
const Parameter& equaliserParameter(const InputParameters& input, EqualiserPart part);
const Parameter& filterParameter(const InputParameters& input, int filter, FilterPart part);

// Channel 15: the 43 effect parameters (controllers 0 to 42) and the three
// commands (125 to 127), by parameter name.
QMap<QString, int> effectParameters();

// Channel 14: the 124 equaliser parameters by name, "Line IN EQ_" then
// "麦克风EQ_" followed by "Enable", "pregain", and "Filter<n>_<Enable, Type,
// H_F0, L_F0, Q or Gain>" for n = 1 to 10 (for example "Line IN EQ_Filter3_Q").
QMap<QString, int> equaliserParameters();

} // namespace DeviceProtocol
