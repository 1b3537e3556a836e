/*
 * Describes the panel's controls as one list of rows and answers questions about it. Compact specs
 * for the effect blocks and the two equalisers are expanded by buildTable into rows that tie an
 * object name to its protocol parameter, owner, start value and label formula. The list is built
 * once, on the first call of controlTable, and does not change afterwards, so findControl,
 * controlsOf and startUpSequence can hand out plain pointers into it. labelText and frequencyText
 * then turn slider values into label text, the former by the formula kept in the row.
 */
#include "controlmodel/controltable.h"

#include "controlmodel/valuemaps.h"

#include <QHash>

#include <algorithm>
#include <optional>

#include <cmath>

namespace {

// Fills only the lower segment and leaves split as LabelFormula sets it; labelText reads the lower
// segment as long as the value does not exceed split. The four bounds give the step size: kAttack
// maps 0-127 to 0-508, which is 4 ms a step, so its start value 1 reads 4ms.
LabelFormula scaled(LabelMode mode, double inMin, double inMax, double outMin, double outMax,
                    const char* unit) {
    LabelFormula f;
    f.mode = mode;
    f.lower = {inMin, inMax, outMin, outMax};
    f.unit = QString::fromUtf8(unit);
    return f;
}

// Two linear pieces meeting at 0 at the split value.
LabelFormula twoPiece(int min, int split, int max, double low, double high, const char* unit) {
    // The lower piece ends at 0 where the upper one begins, so the label does not jump at the
    // split. For kBlockGain, 0-100 covers -50 to 0 dB at 0.5 dB a step and 100-127 covers 0 to 12
    // dB; a slider at 80 reads -10dB.
    LabelFormula f = scaled(LabelMode::TwoDecimal, min, split, low, 0, unit);
    f.split = split;
    f.upper = {double(split), double(max), 0, high};
    return f;
}

// The slider value is shown with a fixed offset added and no segment is used. kRatio has offset 1,
// so slider value 0 reads 1 and the start value 3 reads 4.
LabelFormula integer(int offset, const char* unit) {
    LabelFormula f;
    f.mode = LabelMode::Integer;
    f.offset = offset;
    f.unit = QString::fromUtf8(unit);
    return f;
}

// The specs refer to these formulas by address and addBlock copies them while the table is built.
// The first call of controlTable must therefore come after they are constructed, which rules out a
// static initialiser in another source file.
const LabelFormula kThreshold = scaled(LabelMode::TwoDecimal, 0, 127, -90, 0, "dB");
const LabelFormula kRatio = integer(1, "");
const LabelFormula kAttack = scaled(LabelMode::Rounded, 0, 127, 0, 508, "ms");
const LabelFormula kRelease = scaled(LabelMode::Rounded, 0, 127, 0, 1016, "ms");
const LabelFormula kBlockGain = twoPiece(0, 100, 127, -50, 12, "dB");
const LabelFormula kReverbDry = scaled(LabelMode::Rounded, 0, 127, 0, 200, "%");
const LabelFormula kReverbWet = scaled(LabelMode::Rounded, 0, 127, 0, 300, "%");
const LabelFormula kPercent = integer(0, "%");
const LabelFormula kMs = integer(0, "ms");
const LabelFormula kPlain = integer(0, "");
// 114 steps cover 114 dB, so each step is 1 dB and the label is the value minus 100: the start
// value 89 reads -11dB.
const LabelFormula kPregain = scaled(LabelMode::TwoDecimal, 4, 118, -96, 18, "dB");
const LabelFormula kFilterQ = scaled(LabelMode::TwoDecimal, 0, 127, 0, 30, "");
// With the split at 64 there are 64 steps below zero and 63 above, so a step is 0.1875 below and
// about 0.19 above; 32 reads -6, without a unit.
const LabelFormula kFilterGain = twoPiece(0, 64, 127, -12, 12, "");

// Only marks the mode. A frequency needs the coarse and the fine slider together, so labelText,
// which gets one value, returns an empty string for it and frequencyText makes the text.
LabelFormula frequency() {
    LabelFormula f;
    f.mode = LabelMode::Frequency;
    f.unit = QStringLiteral("HZ");
    return f;
}

using P = DeviceProtocol::EffectParameter;

// The initialisers in blockSpecs fill these members by position, so adding or moving a member
// means going through each of them.
struct SliderSpec {
    const char* name;
    const char* label; // nullptr: the slider's name with "_label"
    P parameter;
    int minimum, maximum, start;
    // Must not be null, since addBlock dereferences it without a check. Sliders may share a
    // formula because each row gets its own copy.
    const LabelFormula* formula;
    const char* debugText;
    DebugAt debugAt;
};

struct BlockSpec {
    PanelInput input;
    int startOrder; // where the block's sliders come in the input's start-up sequence
    const char* enable;
    P parameter;
    const char* title;
    const char* mute; // nullptr: none
    // Must hold a value whenever mute is set: addBlock tests only mute and then dereferences this.
    std::optional<P> muteParameter;
    int quirks;
    QList<SliderSpec> sliders;
};

// The order of the entries is the order of the rows in the table; startOrder affects
// startUpSequence alone. The list is static, so startUpSequence can sort pointers to its elements
// instead of copies.
const QList<BlockSpec>& blockSpecs() {
    using I = PanelInput;
    static const QList<BlockSpec> specs = {
        {I::LineIn,
         1,
         "checkBox_line2_1",
         P::LineNoiseGateEnable,
         "label_line2_noisegate",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line2_1_1", nullptr, P::LineNoiseGateThreshold, 0, 127, 64, &kThreshold,
           "value:", DebugAt::First},
          {"verticalSlider_line2_1_2", nullptr, P::LineNoiseGateRatio, 0, 127, 3, &kRatio, nullptr,
           DebugAt::None},
          {"verticalSlider_line2_1_3", nullptr, P::LineNoiseGateAttack, 0, 127, 1, &kAttack,
           nullptr, DebugAt::None},
          {"verticalSlider_line2_1_4", nullptr, P::LineNoiseGateRelease, 0, 127, 62, &kRelease,
           "value:", DebugAt::AfterLabel}}},
        {I::LineIn,
         2,
         "checkBox_line2_2",
         P::LinePregainEnable,
         "label_line2_pregain",
         "line_pregain_mute",
         P::LinePregainMute,
         NoQuirk,
         {{"verticalSlider_line2_2_1", nullptr, P::LinePregainGain, 0, 127, 80, &kBlockGain,
           nullptr, DebugAt::None}}},
        {I::LineIn,
         3,
         "checkBox_line2_3",
         P::LineReverbEnable,
         "label_line2_reverb",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line2_3_1", nullptr, P::LineReverbDry, 0, 127, 25, &kReverbDry,
           "value:", DebugAt::First},
          {"verticalSlider_line2_3_2", nullptr, P::LineReverbWet, 0, 127, 50, &kReverbWet,
           "value:", DebugAt::First},
          {"verticalSlider_line2_3_3", nullptr, P::LineReverbWidth, 0, 100, 100, &kPercent, nullptr,
           DebugAt::None},
          {"verticalSlider_line2_3_4", nullptr, P::LineReverbRoom, 0, 100, 60, &kPercent, nullptr,
           DebugAt::None},
          {"verticalSlider_line2_3_5", nullptr, P::LineReverbDamping, 0, 100, 50, &kPercent,
           nullptr, DebugAt::None}}},
        {I::LineIn,
         4,
         "checkBox_line2_4",
         P::Line3DEnable,
         "label_line2_3d",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line2_4_1", nullptr, P::Line3DIntensity, 0, 100, 50, &kPercent, nullptr,
           DebugAt::None}}},
        {I::LineIn,
         5,
         "checkBox_line2_5",
         P::LinePostGainEnable,
         "label_line2_gain",
         "line_gain_mute",
         P::LinePostGainMute,
         NoQuirk,
         {{"verticalSlider_line2_5_1", nullptr, P::LinePostGainGain, 0, 127, 0, &kBlockGain,
           "value:", DebugAt::First}}},

        {I::MicIn,
         1,
         "checkBox_line_1",
         P::MicNoiseGateEnable,
         "label_mic_noisegate",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line_1_1", nullptr, P::MicNoiseGateThreshold, 0, 127, 64, &kThreshold,
           nullptr, DebugAt::None},
          {"verticalSlider_line_1_2", nullptr, P::MicNoiseGateRatio, 0, 127, 3, &kRatio, nullptr,
           DebugAt::None},
          {"verticalSlider_line_1_3", nullptr, P::MicNoiseGateAttack, 0, 127, 1, &kAttack, nullptr,
           DebugAt::None},
          {"verticalSlider_line_1_4", nullptr, P::MicNoiseGateRelease, 0, 127, 62, &kRelease,
           nullptr, DebugAt::None}}},
        {I::MicIn,
         2,
         "checkBox_line_2",
         P::MicPregainEnable,
         "label_mic_pregain",
         "mic_pregain_mute",
         P::MicPregainMute,
         FlagTestedBeforeEachSend,
         {{"verticalSlider_line_2_1", nullptr, P::MicPregainGain, 0, 127, 80, &kBlockGain, nullptr,
           DebugAt::None}}},
        // The chorus sliders come after the reverb's at start-up (and in a
        // preset), though the chorus is block 3.
        {I::MicIn,
         4,
         "checkBox_line_3",
         P::MicChorusEnable,
         "label_mic_chorus",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line_3_1", nullptr, P::MicChorusDry, 0, 100, 3, &kPercent, nullptr,
           DebugAt::None},
          {"verticalSlider_line_3_2", nullptr, P::MicChorusWet, 0, 100, 30, &kPercent, nullptr,
           DebugAt::None},
          // The start value lies beyond the range on purpose: the device
          // starts at the longest delay, and the handler runs with 3, then 25.
          {"verticalSlider_line_3_3", nullptr, P::MicChorusDelayLength, 3, 25, 90, &kMs, nullptr,
           DebugAt::None},
          {"verticalSlider_line_3_4", nullptr, P::MicChorusModulationRate, 0, 25, 13, &kPlain,
           nullptr, DebugAt::None},
          {"verticalSlider_line_3_5", nullptr, P::MicChorusModulationDepth, 0, 13, 0, &kMs, nullptr,
           DebugAt::None},
          {"verticalSlider_line_3_6", nullptr, P::MicChorusFeedback, 0, 50, 10, &kPercent, nullptr,
           DebugAt::None}}},
        {I::MicIn,
         3,
         "checkBox_line_4",
         P::MicReverbEnable,
         "label_mic_reverb",
         nullptr,
         std::nullopt,
         NoQuirk,
         {{"verticalSlider_line_4_1", nullptr, P::MicReverbDry, 0, 127, 25, &kReverbDry,
           "value::", DebugAt::First},
          {"verticalSlider_line_4_22", "verticalSlider_line_4_2_label", P::MicReverbWet, 0, 127, 50,
           &kReverbWet, "value::", DebugAt::First},
          {"verticalSlider_line_4_3", nullptr, P::MicReverbWidth, 0, 100, 100, &kPercent, nullptr,
           DebugAt::None},
          {"verticalSlider_line_4_4", nullptr, P::MicReverbRoom, 0, 100, 60, &kPercent, nullptr,
           DebugAt::None},
          {"verticalSlider_line_4_5", nullptr, P::MicReverbDamping, 0, 100, 50, &kPercent, nullptr,
           DebugAt::None}}},
        {I::MicIn,
         5,
         "checkBox_line_5",
         P::MicPostGainEnable,
         "label_mic_gain",
         "mic_gain_mute",
         P::MicPostGainMute,
         NoQuirk,
         {{"verticalSlider_line_5_1", nullptr, P::MicPostGainGain, 0, 127, 0, &kBlockGain, nullptr,
           DebugAt::None}}},
    };
    return specs;
}

// Decodes as UTF-8 because one of the equaliser debug texts contains full-width colons. A null
// pointer becomes a null string, so optional texts can be passed without a test.
QString text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// What one filter control of an equaliser does beyond its kind.
struct FilterControlQuirk {
    int filter;
    ControlKind kind;
    // When null, the row's own debugText and debugAt stay as they are and only the flags in quirks
    // are added.
    const char* debugText;
    DebugAt debugAt;
    int quirks;
};

// Names of filter controls are composed, not listed: prefix, filter number and, for a slider, its
// place from 1 to 4. Filter 1 of the line input is checkBox2_F1_1 and its gain slider is
// checkBox2_F1_1_4.
struct EqualiserSpec {
    PanelInput input;
    const char* enable;
    const char* title;
    const char* pregain;
    const DeviceProtocol::InputParameters* parameters; // its share of the protocol
    const char* filterBoxPrefix;
    const char* typeBoxPrefix;
    int quirks;
    const char* pregainDebugText; // written last by the pregain slot
    QList<FilterControlQuirk> filterQuirks;
};

const QList<EqualiserSpec>& equaliserSpecs() {
    static const QList<EqualiserSpec> specs = {
        {PanelInput::LineIn,
         "checkBox_line2_6",
         "label_line2_eq",
         "horizontalSlider_line2_6_1",
         &DeviceProtocol::kLineIn,
         "checkBox2_F1_",
         "comboBox2_F1_",
         EnableSentFirst,
         "value：：",
         {// checkBox2_F1_1_4: filter 1's gain writes a line once it has sent.
          {1, ControlKind::FilterGain, "value::", DebugAt::AfterSend, NoQuirk},
          // checkBox2_F1_4: start-up checks filter 4's box a second time.
          {4, ControlKind::FilterEnable, nullptr, DebugAt::None, CheckedAgainAtStartUp}}},
        {PanelInput::MicIn,
         "checkBox_line_6",
         "label_mic_eq",
         "horizontalSlider_line_6_1",
         &DeviceProtocol::kMicIn,
         "checkBox_F1_",
         "comboBox_F1_",
         NoQuirk,
         nullptr,
         // comboBox_F1_9: written by the text variant of the type slot, which
         // nothing calls.
         {{9, ControlKind::FilterType, "1111", DebugAt::First, NoQuirk}}},
    };
    return specs;
}

// Puts the equaliser's extras for this filter control on its row.
void applyFilterQuirks(const EqualiserSpec& eq, ControlRow& row) {
    // Filter number and kind must both match, so the row needs both set before the call. The
    // search goes on after a match: flags from several entries add up, while the last debug text
    // wins.
    for (const FilterControlQuirk& q : eq.filterQuirks) {
        if (q.filter != row.filter || q.kind != row.kind)
            continue;
        if (q.debugText) {
            row.debugText = text(q.debugText);
            row.debugAt = q.debugAt;
        }
        row.quirks |= q.quirks;
    }
}

// The row stands for this parameter of the protocol; it keeps the name and
// channel at hand for the handlers.
void pointAt(ControlRow& row, const DeviceProtocol::Parameter& entry) {
    // Keeps the address, not a copy, so the entry has to outlive the table, which lasts until the
    // program ends.
    row.protocolEntry = &entry;
    row.parameter = entry.name;
    row.channel = entry.channel;
}

// Appends the enable box, the mute box if there is one, and then the sliders in spec order. Mute
// and sliders name the enable box as their owner.
void addBlock(QList<ControlRow>& rows, const BlockSpec& block) {
    ControlRow enable;
    enable.objectName = text(block.enable);
    pointAt(enable, DeviceProtocol::effectParameter(block.parameter));
    enable.input = block.input;
    enable.widget = ControlWidget::CheckBox;
    enable.kind = ControlKind::BlockEnable;
    enable.label = text(block.title);
    enable.start = 1;
    // Only the enable row carries the block's quirks; the mute and slider rows do not get them.
    enable.quirks = block.quirks;
    rows.append(enable);
    if (block.mute) {
        ControlRow mute;
        mute.objectName = text(block.mute);
        pointAt(mute, DeviceProtocol::effectParameter(*block.muteParameter));
        mute.input = block.input;
        mute.widget = ControlWidget::CheckBox;
        mute.kind = ControlKind::Mute;
        mute.owner = enable.objectName;
        mute.start = 0;
        rows.append(mute);
    }
    for (const SliderSpec& s : block.sliders) {
        ControlRow slider;
        slider.objectName = text(s.name);
        pointAt(slider, DeviceProtocol::effectParameter(s.parameter));
        slider.input = block.input;
        slider.kind = ControlKind::BlockSlider;
        slider.owner = enable.objectName;
        // The default label name follows the slider's name. The mic reverb's wet slider needs the
        // explicit one, as its name ends in 4_22 but its label's in 4_2_label.
        slider.label = s.label ? text(s.label) : slider.objectName + QStringLiteral("_label");
        slider.minimum = s.minimum;
        slider.maximum = s.maximum;
        // Copied without clamping: the chorus delay relies on its 90 arriving here although its
        // maximum is 25.
        slider.start = s.start;
        slider.formula = *s.formula;
        slider.debugText = text(s.debugText);
        slider.debugAt = s.debugAt;
        rows.append(slider);
    }
}

// Appends the enable box, the pregain slider and then six rows for each filter: box, type box and
// four sliders. Ownership has two levels: the filter boxes belong to the equaliser's enable box,
// while the type box and sliders belong to their filter's box.
void addEqualiser(QList<ControlRow>& rows, const EqualiserSpec& eq) {
    using DeviceProtocol::EqualiserPart;
    using DeviceProtocol::FilterPart;
    const DeviceProtocol::InputParameters& protocol = *eq.parameters;
    ControlRow enable;
    enable.objectName = text(eq.enable);
    pointAt(enable, DeviceProtocol::equaliserParameter(protocol, EqualiserPart::Enable));
    enable.input = eq.input;
    enable.widget = ControlWidget::CheckBox;
    enable.kind = ControlKind::EqEnable;
    enable.label = text(eq.title);
    enable.start = 1;
    enable.quirks = eq.quirks;
    rows.append(enable);

    ControlRow pregain;
    pregain.objectName = text(eq.pregain);
    pointAt(pregain, DeviceProtocol::equaliserParameter(protocol, EqualiserPart::Pregain));
    pregain.input = eq.input;
    pregain.kind = ControlKind::EqPregain;
    pregain.owner = enable.objectName;
    pregain.label = pregain.objectName + QStringLiteral("_label");
    // This range has to agree with the input range of kPregain, or the label would no longer match
    // the slider's ends.
    pregain.minimum = 4;
    pregain.maximum = 118;
    pregain.start = 89;
    pregain.formula = kPregain;
    if (eq.pregainDebugText) {
        pregain.debugText = text(eq.pregainDebugText);
        pregain.debugAt = DebugAt::Last;
    }
    rows.append(pregain);

    // The coarse frequency slider carries the high 7 bits, the fine one the low.
    struct Part {
        ControlKind kind;
        FilterPart parameter;
        int start;
        LabelFormula formula;
    };
    // The order is fixed by the object names: entry 0 becomes the slider ending in _1, entry 3 the
    // one ending in _4. The coarse and fine start values together stand for 1 * 128 + 72 = 200.
    const Part parts[] = {
        {ControlKind::FilterCoarse, FilterPart::FrequencyHigh, 1, frequency()},
        {ControlKind::FilterFine, FilterPart::FrequencyLow, 72, LabelFormula()},
        {ControlKind::FilterQ, FilterPart::Q, 3, kFilterQ},
        {ControlKind::FilterGain, FilterPart::Gain, 0, kFilterGain},
    };
    for (int n = 1; n <= DeviceProtocol::kFilterCount; ++n) {
        ControlRow box;
        box.objectName = text(eq.filterBoxPrefix) + QString::number(n);
        pointAt(box, DeviceProtocol::filterParameter(protocol, n, FilterPart::Enable));
        box.input = eq.input;
        box.widget = ControlWidget::CheckBox;
        box.kind = ControlKind::FilterEnable;
        box.filter = n;
        box.owner = enable.objectName;
        box.start = 1; // all ten filters are on at start-up
        // The quirks go onto a copy because box is the pattern for the type box and sliders below.
        // Applied to box itself, the second check of the line input's filter 4 would spread to
        // that filter's other rows.
        ControlRow filterBox = box;
        applyFilterQuirks(eq, filterBox);
        rows.append(filterBox);

        ControlRow type = box;
        type.objectName = text(eq.typeBoxPrefix) + QString::number(n);
        pointAt(type, DeviceProtocol::filterParameter(protocol, n, FilterPart::Type));
        type.widget = ControlWidget::ComboBox;
        type.kind = ControlKind::FilterType;
        type.owner = box.objectName;
        type.start = 0; // "Peaking"
        applyFilterQuirks(eq, type);
        rows.append(type);

        // Counts from 1 because k becomes part of the name; the limit must equal the number of
        // entries in parts.
        for (int k = 1; k <= 4; ++k) {
            const Part& part = parts[k - 1];
            // Takes over input and filter number from the box. What differs, such as widget, kind,
            // owner and start, has to be set again below, or the slider would pass for a check
            // box.
            ControlRow slider = box;
            // For filter 3 and k = 2 the name ends in _3_2, but the label set below ends in
            // _3_1_label.
            slider.objectName = box.objectName + QStringLiteral("_%1").arg(k);
            pointAt(slider, DeviceProtocol::filterParameter(protocol, n, part.parameter));
            slider.widget = ControlWidget::Slider;
            slider.kind = part.kind;
            slider.owner = box.objectName;
            // The fine slider shares the coarse slider's frequency label.
            slider.label = box.objectName +
                           (k == 2 ? QStringLiteral("_1") : QStringLiteral("_%1").arg(k)) +
                           QStringLiteral("_label");
            slider.minimum = 0;
            slider.maximum = 127;
            slider.start = part.start;
            slider.formula = part.formula;
            applyFilterQuirks(eq, slider);
            rows.append(slider);
        }
    }
}

// All line input rows come first, then all mic rows; within an input the effect blocks precede the
// equaliser. The mic chorus stands before the reverb here, unlike in startUpSequence.
QList<ControlRow> buildTable() {
    QList<ControlRow> rows;
    for (PanelInput input : {PanelInput::LineIn, PanelInput::MicIn}) {
        for (const BlockSpec& block : blockSpecs())
            if (block.input == input)
                addBlock(rows, block);
        for (const EqualiserSpec& eq : equaliserSpecs())
            if (eq.input == input)
                addEqualiser(rows, eq);
    }
    return rows;
}

// Six significant digits without trailing zeros: -10 gives "-10" and -44.65 stays "-44.65".
QString number(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

const QList<ControlRow>& controlTable() {
    // A function-local static is built on first use and never resized, so the row pointers given
    // out below stay valid.
    static const QList<ControlRow> table = buildTable();
    return table;
}

const ControlRow* findControl(const QString& objectName) {
    // Maps names to positions in the table and is built on the first lookup. If two rows had the
    // same name, the later one would be found.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        const QList<ControlRow>& rows = controlTable();
        for (int i = 0; i < rows.size(); ++i)
            result.insert(rows[i].objectName, i);
        return result;
    }();
    const auto it = index.constFind(objectName);
    // An unknown name gives null, so callers with a name from outside the table must check. The
    // pointer belongs to the table and must not be deleted.
    return it == index.constEnd() ? nullptr : &controlTable()[it.value()];
}

QList<const ControlRow*> controlsOf(PanelInput input) {
    QList<const ControlRow*> result;
    for (const ControlRow& row : controlTable())
        if (row.input == input)
            result.append(&row);
    return result;
}

// Lists the sliders and type boxes of one input in start-up order: block sliders by startOrder,
// the equaliser's pregain, then each filter's type box and sliders. Enable and mute boxes are left
// out. For the mic input this puts the five reverb sliders (order 3) before the six chorus sliders
// (order 4).
QList<const ControlRow*> startUpSequence(PanelInput input) {
    QList<const BlockSpec*> blocks;
    for (const BlockSpec& block : blockSpecs())
        if (block.input == input)
            blocks.append(&block);
    // Blocks with an equal startOrder would keep their order from blockSpecs, because the sort is
    // stable.
    std::stable_sort(blocks.begin(), blocks.end(), [](const BlockSpec* a, const BlockSpec* b) {
        return a->startOrder < b->startOrder;
    });
    QList<const ControlRow*> result;
    // findControl cannot return null here, since addBlock made a row for each of these names from
    // the same specs.
    for (const BlockSpec* block : blocks)
        for (const SliderSpec& s : block->sliders)
            result.append(findControl(text(s.name)));
    const QList<const ControlRow*> rows = controlsOf(input);
    for (const ControlRow* row : rows)
        if (row->kind == ControlKind::EqPregain)
            result.append(row);
    // Table order within a filter: its box, its type box, then its sliders.
    for (const ControlRow* row : rows)
        if (row->filter != 0 && row->kind != ControlKind::FilterEnable)
            result.append(row);
    return result;
}

QString labelText(const LabelFormula& formula, int value) {
    // A value equal to split still uses the lower segment. For the two-piece formulas this makes
    // no difference, as both pieces give 0 there.
    const bool upper = value > formula.split;
    const LabelSegment& s = upper ? formula.upper : formula.lower;
    switch (formula.mode) {
    case LabelMode::TwoDecimal:
        // The start value 64 of a threshold slider gives -90 + 64 * 90 / 127, which reads
        // -44.65dB.
        return number(mapRange(value, s.inMin, s.inMax, s.outMin, s.outMax)) + formula.unit;
    case LabelMode::Rounded:
        // std::round rounds halves away from zero, after mapRange's own
        // rounding to two decimals (31.496 -> 31.5 -> 32).
        return number(std::round(mapRange(value, s.inMin, s.inMax, s.outMin, s.outMax))) +
               formula.unit;
    case LabelMode::Integer:
        return QString::number(value + formula.offset) + formula.unit;
    // Neither mode can be written from a single value, so both end in the empty string below.
    case LabelMode::Frequency:
    case LabelMode::None:
        break;
    }
    return QString();
}

// Takes the values of both frequency sliders, coarse first; swapping them would give a different
// frequency. The start values 1 and 72 read 200HZ.
QString frequencyText(int coarse, int fine) {
    return QString::number(combineBytes(coarse, fine)) + QStringLiteral("HZ");
}
