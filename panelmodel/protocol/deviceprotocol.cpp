/*
 * Builds the tables that pair each device parameter's channel and controller number with its name,
 * and answers lookups in them. The name arrays are expanded once, on the first lookup, into lists
 * whose index is the controller number for effects and equalisers, so a lookup is a range check
 * and an index calculation. A request out of range logs a warning and gets a shared entry with
 * controller -1. The two map functions flatten the same lists by name, so both views agree.
 */
#include "protocol/deviceprotocol.h"

#include <QDebug>
#include <QList>

#include <iterator>

namespace DeviceProtocol {
namespace {

struct EffectName {
    EffectParameter parameter;
    const char* name;
};

// Channel 15: the effect parameters' names, in controller order.
constexpr EffectName kEffectNames[] = {
    {EffectParameter::LineNoiseGateEnable, "LINEIN噪音门_Enable"},
    {EffectParameter::LineNoiseGateThreshold, "LINEIN噪音门_threshold"},
    {EffectParameter::LineNoiseGateRatio, "LINEIN噪音门_ratio"},
    {EffectParameter::LineNoiseGateAttack, "LINEIN噪音门_attack"},
    {EffectParameter::LineNoiseGateRelease, "LINEIN噪音门_release"},
    {EffectParameter::LinePregainEnable, "Line IN增益_Enable"},
    {EffectParameter::LinePregainMute, "Line IN增益_Mute"},
    {EffectParameter::LinePregainGain, "Line IN增益_Gain"},
    {EffectParameter::LineReverbEnable, "LINE IN混响_Enable"},
    {EffectParameter::LineReverbDry, "LINE IN混响_Dry"},
    {EffectParameter::LineReverbWet, "LINE IN混响_Wet"},
    {EffectParameter::LineReverbWidth, "LINE IN混响_Width"},
    {EffectParameter::LineReverbRoom, "LINE IN混响_Room"},
    {EffectParameter::LineReverbDamping, "LINE IN混响_Damping"},
    {EffectParameter::Line3DEnable, "LINE IN 3D_Enable"},
    {EffectParameter::Line3DIntensity, "LINE IN 3D_Intensity"},
    {EffectParameter::LinePostGainEnable, "LINEIN后级增益_Enable"},
    {EffectParameter::LinePostGainMute, "LINEIN后级增益_Mute"},
    {EffectParameter::LinePostGainGain, "LINEIN后级增益_Gain"},
    {EffectParameter::MicNoiseGateEnable, "MIC噪音门_Enable"},
    {EffectParameter::MicNoiseGateThreshold, "MIC噪音门_threshold"},
    {EffectParameter::MicNoiseGateRatio, "MIC噪音门_ratio"},
    {EffectParameter::MicNoiseGateAttack, "MIC噪音门_attack"},
    {EffectParameter::MicNoiseGateRelease, "MIC噪音门_release"},
    {EffectParameter::MicPregainEnable, "麦克风增益_Enable"},
    {EffectParameter::MicPregainMute, "麦克风增益_Mute"},
    {EffectParameter::MicPregainGain, "麦克风增益_Gain"},
    {EffectParameter::MicChorusEnable, "麦克风合唱_Enable"},
    {EffectParameter::MicChorusDelayLength, "麦克风合唱_Delay length"},
    {EffectParameter::MicChorusModulationDepth, "麦克风合唱_Modulation depth"},
    {EffectParameter::MicChorusModulationRate, "麦克风合唱_Modulation rate"},
    {EffectParameter::MicChorusFeedback, "麦克风合唱_Feedback"},
    {EffectParameter::MicChorusDry, "麦克风合唱_Dry"},
    {EffectParameter::MicChorusWet, "麦克风合唱_Wet"},
    {EffectParameter::MicReverbEnable, "麦克风混响_Enable"},
    {EffectParameter::MicReverbDry, "麦克风混响_Dry"},
    {EffectParameter::MicReverbWet, "麦克风混响_Wet"},
    {EffectParameter::MicReverbWidth, "麦克风混响_Width"},
    {EffectParameter::MicReverbRoom, "麦克风混响_Room"},
    {EffectParameter::MicReverbDamping, "麦克风混响_Damping"},
    {EffectParameter::MicPostGainEnable, "MIC后级增益_Enable"},
    {EffectParameter::MicPostGainMute, "MIC后级增益_Mute"},
    {EffectParameter::MicPostGainGain, "MIC后级增益_Gain"},
};

// Evaluated at compile time: a row out of place stops the build, because effectParameter() uses
// the enum value directly as a list index.
constexpr bool inControllerOrder() {
    for (int i = 0; i < int(std::size(kEffectNames)); ++i)
        if (int(kEffectNames[i].parameter) != i)
            return false;
    return true;
}
static_assert(int(std::size(kEffectNames)) == kEffectParameterCount && inControllerOrder(),
              "one name per effect parameter, in controller order");

// Channel 15: device commands, controllers 125 to 127.
const char* const kCommands[] = {"保存设置", "读取配置", "恢复出厂设置"};

// Channel 14: each equaliser's name prefix, and the names of its parts.
struct EqualiserName {
    int base;
    const char* prefix;
};
// Rows must stay in ascending base order without gaps (0, then 62), since the finished list is
// indexed by controller number.
const EqualiserName kEqualiserNames[] = {
    {kLineEqualiserBase, "Line IN EQ_"},
    {kMicEqualiserBase, "麦克风EQ_"},
};
const char* const kEqualiserParts[] = {"Enable", "pregain"};
const char* const kFilterParts[] = {"Enable", "Type", "H_F0", "L_F0", "Q", "Gain"};
// These asserts compare lengths only. The order of the names must follow EqualiserPart and
// FilterPart by hand, as a swapped pair would still compile and give two controllers each other's
// names.
static_assert(int(std::size(kEqualiserParts)) == kEqualiserPartCount);
static_assert(int(std::size(kFilterParts)) == kFilterPartCount);

struct Tables {
    QList<Parameter> effects;   // by controller
    QList<Parameter> commands;  // from kSaveController on
    QList<Parameter> equaliser; // by controller
};

// The append order decides each entry's index, so it has to match the arithmetic in
// equaliserParameter() and filterParameter().
Tables buildTables() {
    Tables t;
    for (const EffectName& e : kEffectNames)
        t.effects.append({kEffectChannel, int(e.parameter), QString::fromUtf8(e.name)});
    // Counts up from 125, so the names in kCommands must stay in the order save, read, factory
    // reset.
    int controller = kSaveController;
    for (const char* name : kCommands)
        t.commands.append({kEffectChannel, controller++, QString::fromUtf8(name)});
    for (const EqualiserName& eq : kEqualiserNames) {
        const QString prefix = QString::fromUtf8(eq.prefix);
        controller = eq.base;
        for (const char* part : kEqualiserParts)
            t.equaliser.append({kEqualiserChannel, controller++, prefix + QLatin1String(part)});
        // Filters count from 1 because the number is part of the name. The parts run innermost,
        // which gives each filter six consecutive controllers: LINE IN's Filter1 takes 2 to 7 and
        // Filter2 takes 8 to 13.
        for (int n = 1; n <= kFilterCount; ++n)
            for (const char* part : kFilterParts)
                t.equaliser.append(
                    {kEqualiserChannel, controller++,
                     prefix + QStringLiteral("Filter%1_").arg(n) + QLatin1String(part)});
    }
    return t;
}

// The static is built on first use and never changed afterwards, so references to its entries stay
// valid and initialisation is thread-safe.
const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

// Its channel keeps the default 15, so status() still returns 0xBF; only the controller of -1
// tells callers that there is no parameter.
const Parameter& noParameter() {
    static const Parameter none;
    return none;
}

// Any other base would shift the index into a different parameter's entry, or past the end of the
// list.
bool isEqualiserBase(int base) {
    return base == kLineIn.equaliserBase || base == kMicIn.equaliserBase;
}

} // namespace

const Parameter& effectParameter(EffectParameter parameter) {
    const int controller = int(parameter);
    // An enum class can hold a cast value outside its enumerators, and QList::at() requires a
    // valid index.
    if (controller < 0 || controller >= kEffectParameterCount) {
        qWarning() << "Device protocol: no effect parameter" << controller;
        return noParameter();
    }
    return tables().effects.at(controller);
}

const Parameter& equaliserParameter(const InputParameters& input, EqualiserPart part) {
    const int k = int(part);
    if (!isEqualiserBase(input.equaliserBase) || k < 0 || k >= kEqualiserPartCount) {
        qWarning() << "Device protocol: no equaliser parameter" << input.equaliserBase << k;
        return noParameter();
    }
    return tables().equaliser.at(input.equaliserBase + k);
}

const Parameter& filterParameter(const InputParameters& input, int filter, FilterPart part) {
    const int k = int(part);
    if (!isEqualiserBase(input.equaliserBase) || filter < 1 || filter > kFilterCount || k < 0 ||
        k >= kFilterPartCount) {
        qWarning() << "Device protocol: no filter parameter" << input.equaliserBase << filter << k;
        return noParameter();
    }
    // Skips the input's two own parameters and the filters before this one. For MIC IN, filter 3,
    // Q: 62 + 2 + 6 * 2 + 4 = 80.
    return tables().equaliser.at(input.equaliserBase + kEqualiserPartCount +
                                 kFilterPartCount * (filter - 1) + k);
}

// Effects and commands fit in one map because they share channel 15 and their numbers do not
// overlap. Names must be distinct, as a repeated key would replace the earlier entry.
QMap<QString, int> effectParameters() {
    QMap<QString, int> table;
    for (const Parameter& p : tables().effects)
        table.insert(p.name, p.controller);
    for (const Parameter& p : tables().commands)
        table.insert(p.name, p.controller);
    return table;
}

// The map is sorted by name, not by controller, and leaves out the channel: its numbers from 0 to
// 42 also occur in effectParameters(), so the caller must keep track of which map a number came
// from.
QMap<QString, int> equaliserParameters() {
    QMap<QString, int> table;
    for (const Parameter& p : tables().equaliser)
        table.insert(p.name, p.controller);
    return table;
}

} // namespace DeviceProtocol
