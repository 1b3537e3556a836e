#include "presetmodel/presetkeys.h"

#include "controlmodel/controltable.h"
#include "controlmodel/valuemaps.h"

namespace {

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

QList<PresetKey> buildTable(PanelInput input) {
    QList<PresetKey> keys;
    // The sliders outside the filters, in start-up order.
    for (const ControlRow* row : startUpSequence(input))
        if (row->filter == 0)
            keys.append(keyOf(*row));
    // The block and equaliser boxes in table order, each mute before its
    // block's enable.
    const QList<const ControlRow*> rows = controlsOf(input);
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
        input == PanelInput::LineIn ? QList<int>{0, 1, 2, 3, 4, 5} : QList<int>{0, 5, 1, 2, 3, 4};
    for (int n = 1; n <= 10; ++n)
        for (int part : partOrder)
            for (const ControlRow* row : rows)
                if (row->filter == n && filterPart(row->kind) == part)
                    keys.append(keyOf(*row));
    return keys;
}

bool groupNumberLess(const QString& a, const QString& b, PanelInput input) {
    return presetGroupNumber(a, input) < presetGroupNumber(b, input);
}

} // namespace

const QList<PresetKey>& presetKeys(PanelInput input) {
    static const QList<PresetKey> line = buildTable(PanelInput::LineIn);
    static const QList<PresetKey> mic = buildTable(PanelInput::MicIn);
    return input == PanelInput::LineIn ? line : mic;
}

bool presetInputForKind(const QString& kind, PanelInput* input) {
    if (kind == QLatin1String("Preset")) {
        *input = PanelInput::LineIn;
        return true;
    }
    if (kind == QLatin1String("Preset2")) {
        *input = PanelInput::MicIn;
        return true;
    }
    return false;
}

QString presetKindName(PanelInput input) {
    return input == PanelInput::LineIn ? QStringLiteral("Preset") : QStringLiteral("Preset2");
}

QString presetGroupPrefix(PanelInput input) {
    return input == PanelInput::LineIn ? QStringLiteral("Preset") : QStringLiteral("Preset2_");
}

QString presetGroupName(PanelInput input, int number) {
    return (input == PanelInput::LineIn ? QStringLiteral("Preset%1") : QStringLiteral("Preset2_%1"))
        .arg(number, 0, 10);
}

PresetGroupKind presetGroupKind(const QString& group) {
    if (group.startsWith(QLatin1String("Preset2_")))
        return PresetGroupKind::MicIn;
    if (group.startsWith(QLatin1String("Preset")))
        return PresetGroupKind::LineIn;
    return PresetGroupKind::Hidden;
}

PresetGroupKind presetGroupKindFor(PanelInput input) {
    return input == PanelInput::LineIn ? PresetGroupKind::LineIn : PresetGroupKind::MicIn;
}

int presetGroupNumber(const QString& group, PanelInput input) {
    return group.mid(presetGroupPrefix(input).size()).toInt();
}

bool presetGroupNumberLess(const QString& a, const QString& b) {
    return groupNumberLess(a, b, PanelInput::LineIn);
}

bool preset2GroupNumberLess(const QString& a, const QString& b) {
    return groupNumberLess(a, b, PanelInput::MicIn);
}
