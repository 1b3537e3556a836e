#include "presetmodel/presetkeys.h"

namespace {

struct BlockKey {
    const char* name;
    PresetValueKind kind;
    int newValue; // booleans: 0 or 1
};

// LINE IN: block sliders, then block enables and mutes.
const BlockKey kLineBlock[] = {
    {"verticalSlider_line2_1_1", PresetValueKind::Integer, 64},
    {"verticalSlider_line2_1_2", PresetValueKind::Integer, 3},
    {"verticalSlider_line2_1_3", PresetValueKind::Integer, 1},
    {"verticalSlider_line2_1_4", PresetValueKind::Integer, 62},
    {"verticalSlider_line2_2_1", PresetValueKind::Integer, 80},
    {"verticalSlider_line2_3_1", PresetValueKind::Integer, 25},
    {"verticalSlider_line2_3_2", PresetValueKind::Integer, 50},
    {"verticalSlider_line2_3_3", PresetValueKind::Integer, 100},
    {"verticalSlider_line2_3_4", PresetValueKind::Integer, 60},
    {"verticalSlider_line2_3_5", PresetValueKind::Integer, 50},
    {"verticalSlider_line2_4_1", PresetValueKind::Integer, 50},
    {"verticalSlider_line2_5_1", PresetValueKind::Integer, 0},
    {"horizontalSlider_line2_6_1", PresetValueKind::Integer, 89},
    {"checkBox_line2_1", PresetValueKind::Boolean, 1},
    {"line_pregain_mute", PresetValueKind::Boolean, 0},
    {"checkBox_line2_2", PresetValueKind::Boolean, 1},
    {"checkBox_line2_3", PresetValueKind::Boolean, 1},
    {"checkBox_line2_4", PresetValueKind::Boolean, 1},
    {"line_gain_mute", PresetValueKind::Boolean, 0},
    {"checkBox_line2_5", PresetValueKind::Boolean, 1},
    {"checkBox_line2_6", PresetValueKind::Boolean, 1},
};

// MIC IN: the reverb sliders (block 4) come before the chorus sliders (block 3).
const BlockKey kMicBlock[] = {
    {"verticalSlider_line_1_1", PresetValueKind::Integer, 64},
    {"verticalSlider_line_1_2", PresetValueKind::Integer, 3},
    {"verticalSlider_line_1_3", PresetValueKind::Integer, 1},
    {"verticalSlider_line_1_4", PresetValueKind::Integer, 62},
    {"verticalSlider_line_2_1", PresetValueKind::Integer, 80},
    {"verticalSlider_line_4_1", PresetValueKind::Integer, 25},
    {"verticalSlider_line_4_22", PresetValueKind::Integer, 50},
    {"verticalSlider_line_4_3", PresetValueKind::Integer, 100},
    {"verticalSlider_line_4_4", PresetValueKind::Integer, 60},
    {"verticalSlider_line_4_5", PresetValueKind::Integer, 50},
    {"verticalSlider_line_3_1", PresetValueKind::Integer, 3},
    {"verticalSlider_line_3_2", PresetValueKind::Integer, 30},
    // Above the slider's range of 3 to 25: a load puts the slider at 25.
    {"verticalSlider_line_3_3", PresetValueKind::Integer, 90},
    {"verticalSlider_line_3_4", PresetValueKind::Integer, 13},
    {"verticalSlider_line_3_5", PresetValueKind::Integer, 0},
    {"verticalSlider_line_3_6", PresetValueKind::Integer, 10},
    {"verticalSlider_line_5_1", PresetValueKind::Integer, 0},
    {"horizontalSlider_line_6_1", PresetValueKind::Integer, 89},
    {"checkBox_line_1", PresetValueKind::Boolean, 1},
    {"mic_pregain_mute", PresetValueKind::Boolean, 0},
    {"checkBox_line_2", PresetValueKind::Boolean, 1},
    {"checkBox_line_3", PresetValueKind::Boolean, 1},
    {"checkBox_line_4", PresetValueKind::Boolean, 1},
    {"mic_gain_mute", PresetValueKind::Boolean, 0},
    {"checkBox_line_5", PresetValueKind::Boolean, 1},
    {"checkBox_line_6", PresetValueKind::Boolean, 1},
};

// New-preset values of the four filter sliders: coarse, fine, Q, gain.
const int kFilterSliderNew[] = {1, 72, 3, 0};

PresetKey blockKey(const BlockKey& key) {
    PresetKey k;
    k.name = QString::fromLatin1(key.name);
    k.kind = key.kind;
    k.newValue =
        key.kind == PresetValueKind::Boolean ? QVariant(key.newValue != 0) : QVariant(key.newValue);
    return k;
}

PresetKey filterKey(const QString& prefix, int n, int part) {
    PresetKey k;
    k.filter = n;
    k.part = part;
    if (part == 0) {
        k.name = QStringLiteral("comboBox%1%2").arg(prefix).arg(n);
        k.kind = PresetValueKind::FilterType;
        k.newValue = QStringLiteral("Peaking");
    } else if (part == 5) {
        k.name = QStringLiteral("checkBox%1%2").arg(prefix).arg(n);
        k.kind = PresetValueKind::Boolean;
        // A new preset turns on filters 1 to 3 only.
        k.newValue = n <= 3;
    } else {
        k.name = QStringLiteral("checkBox%1%2_%3").arg(prefix).arg(n).arg(part);
        k.kind = PresetValueKind::Integer;
        k.newValue = kFilterSliderNew[part - 1];
    }
    return k;
}

QList<PresetKey> buildTable(PresetInput input) {
    QList<PresetKey> keys;
    if (input == PresetInput::LineIn) {
        for (const BlockKey& key : kLineBlock)
            keys.append(blockKey(key));
        // Per filter: type, the four sliders, then the enable.
        for (int n = 1; n <= 10; ++n)
            for (int part : {0, 1, 2, 3, 4, 5})
                keys.append(filterKey(QStringLiteral("2_F1_"), n, part));
    } else {
        for (const BlockKey& key : kMicBlock)
            keys.append(blockKey(key));
        // Per filter: type, the enable right after it, then the four sliders.
        for (int n = 1; n <= 10; ++n)
            for (int part : {0, 5, 1, 2, 3, 4})
                keys.append(filterKey(QStringLiteral("_F1_"), n, part));
    }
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
