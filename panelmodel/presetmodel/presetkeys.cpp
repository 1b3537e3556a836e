#include "presetmodel/presetkeys.h"

#include "controlmodel/controltable.h"
#include "controlmodel/valuemaps.h"

namespace {

ControlInput controlInput(PresetInput input) {
    return input == PresetInput::LineIn ? ControlInput::LineIn : ControlInput::MicIn;
}

// A filter control's place among its filter's keys: 0 type, 1..4 the sliders
// (coarse, fine, Q, gain), 5 the enable.
int filterPart(ControlKind kind) {
    switch (kind) {
    case ControlKind::FilterType:
        return 0;
    case ControlKind::FilterCoarse:
        return 1;
    case ControlKind::FilterFine:
        return 2;
    case ControlKind::FilterQ:
        return 3;
    case ControlKind::FilterGain:
        return 4;
    default:
        return 5;
    }
}

// The key of a control and the value a new preset stores for it: the
// control's start-up state, except that a new preset turns on filters 1 to 3
// only.
PresetKey keyOf(const ControlRow& row) {
    PresetKey k;
    k.name = row.objectName;
    k.filter = row.filter;
    k.part = row.filter != 0 ? filterPart(row.kind) : 0;
    switch (row.widget) {
    case ControlWidget::Slider:
        k.kind = PresetValueKind::Integer;
        k.newValue = row.start;
        break;
    case ControlWidget::CheckBox:
        k.kind = PresetValueKind::Boolean;
        k.newValue = row.kind == ControlKind::FilterEnable ? row.filter <= 3 : row.start != 0;
        break;
    case ControlWidget::ComboBox:
        k.kind = PresetValueKind::FilterType;
        k.newValue = filterTypeNames().value(row.start);
        break;
    }
    return k;
}

QList<PresetKey> buildTable(PresetInput input) {
    const ControlInput controls = controlInput(input);
    QList<PresetKey> keys;
    // The sliders outside the filters, in start-up order.
    for (const ControlRow* row : startUpSequence(controls))
        if (row->filter == 0)
            keys.append(keyOf(*row));
    // The block and equaliser boxes in table order, each mute before its
    // block's enable.
    const QList<const ControlRow*> rows = controlsOf(controls);
    for (const ControlRow* row : rows) {
        if (row->kind == ControlKind::BlockEnable)
            for (const ControlRow* mute : rows)
                if (mute->kind == ControlKind::Mute && mute->owner == row->objectName)
                    keys.append(keyOf(*mute));
        if (row->kind == ControlKind::BlockEnable || row->kind == ControlKind::EqEnable)
            keys.append(keyOf(*row));
    }
    // Per filter, LINE IN: type, the four sliders, then the enable; MIC IN:
    // type, the enable right after it, then the four sliders.
    const QList<int> partOrder =
        input == PresetInput::LineIn ? QList<int>{0, 1, 2, 3, 4, 5} : QList<int>{0, 5, 1, 2, 3, 4};
    for (int n = 1; n <= 10; ++n)
        for (int part : partOrder)
            for (const ControlRow* row : rows)
                if (row->filter == n && filterPart(row->kind) == part)
                    keys.append(keyOf(*row));
    return keys;
}

bool groupNumberLess(const QString& a, const QString& b, PresetInput input) {
    return presetGroupNumber(a, input) < presetGroupNumber(b, input);
}

} // namespace

const QList<PresetKey>& presetKeys(PresetInput input) {
    static const QList<PresetKey> line = buildTable(PresetInput::LineIn);
    static const QList<PresetKey> mic = buildTable(PresetInput::MicIn);
    return input == PresetInput::LineIn ? line : mic;
}

bool presetInputForKind(const QString& kind, PresetInput* input) {
    if (kind == QLatin1String("Preset")) {
        *input = PresetInput::LineIn;
        return true;
    }
    if (kind == QLatin1String("Preset2")) {
        *input = PresetInput::MicIn;
        return true;
    }
    return false;
}

QString presetKindName(PresetInput input) {
    return input == PresetInput::LineIn ? QStringLiteral("Preset") : QStringLiteral("Preset2");
}

QString presetGroupPrefix(PresetInput input) {
    return input == PresetInput::LineIn ? QStringLiteral("Preset") : QStringLiteral("Preset2_");
}

QString presetGroupName(PresetInput input, int number) {
    return (input == PresetInput::LineIn ? QStringLiteral("Preset%1")
                                         : QStringLiteral("Preset2_%1"))
        .arg(number, 0, 10);
}

PresetGroupKind presetGroupKind(const QString& group) {
    if (group.startsWith(QLatin1String("Preset2_")))
        return PresetGroupKind::MicIn;
    if (group.startsWith(QLatin1String("Preset")))
        return PresetGroupKind::LineIn;
    return PresetGroupKind::Hidden;
}

PresetGroupKind presetGroupKindFor(PresetInput input) {
    return input == PresetInput::LineIn ? PresetGroupKind::LineIn : PresetGroupKind::MicIn;
}

int presetGroupNumber(const QString& group, PresetInput input) {
    return group.mid(presetGroupPrefix(input).size()).toInt();
}

bool presetGroupNumberLess(const QString& a, const QString& b) {
    return groupNumberLess(a, b, PresetInput::LineIn);
}

bool preset2GroupNumberLess(const QString& a, const QString& b) {
    return groupNumberLess(a, b, PresetInput::MicIn);
}
