#include "presetmodel/shippedpresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

struct Setting {
    QString key;
    QVariant value;
};

// Starts from the new-preset values and replaces the given keys. A key that
// is not in the input's table is a mistake in the data below and stops the
// program (the generator runs at build time, so the build fails).
PresetValues presetWith(PanelInput input, const QList<Setting>& settings) {
    PresetValues values = newPresetValues(input);
    for (const Setting& setting : settings) {
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& value) { return value.first == setting.key; });
        if (it == values.end())
            qFatal("Unknown preset key %s", qPrintable(setting.key));
        it->second = setting.value;
    }
    return values;
}

// Frequencies of the filters, spread over the audio band, as coarse and fine
// halves (coarse x 128 + fine Hz): 100, 250, 500 Hz, 1, 2, 3, 5, 8, 10, 12 kHz.
const int kSpreadFrequency[10][2] = {{0, 100}, {1, 122}, {3, 116}, {7, 104}, {15, 80},
                                     {23, 56}, {39, 8},  {62, 64}, {78, 16}, {93, 96}};

// The equaliser of a named preset before its own filters: every filter off,
// flat (gain 64 = 0 dB), Q 3 (0.71), spread over the band; pregain 0 dB.
QList<Setting> flatEqualiser(const QString& prefix, const QString& typePrefix,
                             const QString& pregainKey) {
    QList<Setting> settings;
    settings.append({pregainKey, 100});
    for (int n = 1; n <= 10; ++n) {
        const QString base = QStringLiteral("%1%2").arg(prefix).arg(n);
        settings.append({QStringLiteral("%1%2").arg(typePrefix).arg(n), QStringLiteral("Peaking")});
        settings.append({base, false});
        settings.append({base + QStringLiteral("_1"), kSpreadFrequency[n - 1][0]});
        settings.append({base + QStringLiteral("_2"), kSpreadFrequency[n - 1][1]});
        settings.append({base + QStringLiteral("_3"), 3});
        settings.append({base + QStringLiteral("_4"), 64});
    }
    return settings;
}

QList<Setting> lineBase() {
    QList<Setting> settings =
        flatEqualiser(QStringLiteral("checkBox2_F1_"), QStringLiteral("comboBox2_F1_"),
                      QStringLiteral("horizontalSlider_line2_6_1"));
    settings.append({QStringLiteral("verticalSlider_line2_5_1"), 100}); // post gain 0 dB
    return settings;
}

QList<Setting> micBase() {
    QList<Setting> settings =
        flatEqualiser(QStringLiteral("checkBox_F1_"), QStringLiteral("comboBox_F1_"),
                      QStringLiteral("horizontalSlider_line_6_1"));
    settings.append({QStringLiteral("verticalSlider_line_5_1"), 100}); // post gain 0 dB
    // A high-pass at 80 Hz keeps handling noise and rumble off the voice.
    settings.append({QStringLiteral("comboBox_F1_1"), QStringLiteral("High Pass")});
    settings.append({QStringLiteral("checkBox_F1_1"), true});
    settings.append({QStringLiteral("checkBox_F1_1_1"), 0});
    settings.append({QStringLiteral("checkBox_F1_1_2"), 80});
    // Chorus values inside the sliders' ranges, used where the chorus is on.
    settings.append({QStringLiteral("verticalSlider_line_3_1"), 100}); // dry 100 %
    settings.append({QStringLiteral("verticalSlider_line_3_2"), 30});  // wet 30 %
    settings.append({QStringLiteral("verticalSlider_line_3_3"), 15});  // delay 15 ms
    settings.append({QStringLiteral("verticalSlider_line_3_4"), 5});   // rate 5
    settings.append({QStringLiteral("verticalSlider_line_3_5"), 3});   // depth 3 ms
    settings.append({QStringLiteral("verticalSlider_line_3_6"), 10});  // feedback 10 %
    return settings;
}

// LINE IN "Reverb1": a medium hall on the line signal, equaliser flat.
QList<Setting> reverb1() {
    QList<Setting> s = lineBase();
    s += {{QStringLiteral("verticalSlider_line2_3_1"), 64},  // dry 101 %
          {QStringLiteral("verticalSlider_line2_3_2"), 32},  // wet 76 %
          {QStringLiteral("verticalSlider_line2_3_3"), 100}, // width 100 %
          {QStringLiteral("verticalSlider_line2_3_4"), 70},  // room 70 %
          {QStringLiteral("verticalSlider_line2_3_5"), 40},  // damping 40 %
          {QStringLiteral("checkBox_line2_4"), false}};      // 3D off
    return s;
}

// LINE IN "EQ1_3": a three-band tone shape on filters 1 to 3, effects off.
QList<Setting> eq1to3() {
    QList<Setting> s = lineBase();
    s += {{QStringLiteral("checkBox_line2_3"), false},        // reverb off
          {QStringLiteral("checkBox_line2_4"), false},        // 3D off
          {QStringLiteral("horizontalSlider_line2_6_1"), 96}, // pregain -4 dB: headroom
          {QStringLiteral("comboBox2_F1_1"), QStringLiteral("Low Shelf")},
          {QStringLiteral("checkBox2_F1_1_1"), 0}, // 100 Hz
          {QStringLiteral("checkBox2_F1_1_2"), 100},
          {QStringLiteral("checkBox2_F1_1_3"), 3},  // Q 0.71
          {QStringLiteral("checkBox2_F1_1_4"), 85}, // +4 dB
          {QStringLiteral("checkBox2_F1_1"), true},
          {QStringLiteral("comboBox2_F1_2"), QStringLiteral("Peaking")},
          {QStringLiteral("checkBox2_F1_2_1"), 7}, // 1 kHz
          {QStringLiteral("checkBox2_F1_2_2"), 104},
          {QStringLiteral("checkBox2_F1_2_3"), 6},  // Q 1.42
          {QStringLiteral("checkBox2_F1_2_4"), 53}, // -2.06 dB
          {QStringLiteral("checkBox2_F1_2"), true},
          {QStringLiteral("comboBox2_F1_3"), QStringLiteral("High Shelf")},
          {QStringLiteral("checkBox2_F1_3_1"), 62}, // 8 kHz
          {QStringLiteral("checkBox2_F1_3_2"), 64},
          {QStringLiteral("checkBox2_F1_3_3"), 3},  // Q 0.71
          {QStringLiteral("checkBox2_F1_3_4"), 80}, // +3.05 dB
          {QStringLiteral("checkBox2_F1_3"), true}};
    return s;
}

// MIC IN "Reverb2": a vocal reverb, chorus off.
QList<Setting> reverb2() {
    QList<Setting> s = micBase();
    s += {{QStringLiteral("checkBox_line_3"), false},       // chorus off
          {QStringLiteral("verticalSlider_line_4_1"), 64},  // dry 101 %
          {QStringLiteral("verticalSlider_line_4_22"), 38}, // wet 90 %
          {QStringLiteral("verticalSlider_line_4_3"), 80},  // width 80 %
          {QStringLiteral("verticalSlider_line_4_4"), 65},  // room 65 %
          {QStringLiteral("verticalSlider_line_4_5"), 55}}; // damping 55 %
    return s;
}

// MIC IN "Chorus_Reverb": a light chorus into a smaller room.
QList<Setting> chorusReverb() {
    QList<Setting> s = micBase();
    s += {{QStringLiteral("verticalSlider_line_3_2"), 40},  // chorus wet 40 %
          {QStringLiteral("verticalSlider_line_3_5"), 4},   // depth 4 ms
          {QStringLiteral("verticalSlider_line_4_1"), 64},  // reverb dry 101 %
          {QStringLiteral("verticalSlider_line_4_22"), 25}, // wet 59 %
          {QStringLiteral("verticalSlider_line_4_3"), 100}, // width 100 %
          {QStringLiteral("verticalSlider_line_4_4"), 50},  // room 50 %
          {QStringLiteral("verticalSlider_line_4_5"), 50}}; // damping 50 %
    return s;
}

// MIC IN "Chorus1": a clear chorus alone, reverb off.
QList<Setting> chorus1() {
    QList<Setting> s = micBase();
    s += {{QStringLiteral("checkBox_line_4"), false},       // reverb off
          {QStringLiteral("verticalSlider_line_3_2"), 50},  // wet 50 %
          {QStringLiteral("verticalSlider_line_3_3"), 20},  // delay 20 ms
          {QStringLiteral("verticalSlider_line_3_4"), 4},   // rate 4
          {QStringLiteral("verticalSlider_line_3_5"), 6},   // depth 6 ms
          {QStringLiteral("verticalSlider_line_3_6"), 15}}; // feedback 15 %
    return s;
}

} // namespace

QList<ShippedPreset> shippedPresets() {
    const PanelInput line = PanelInput::LineIn;
    const PanelInput mic = PanelInput::MicIn;
    const PresetValues lineNew = newPresetValues(line);
    const PresetValues micNew = newPresetValues(mic);
    const PresetValues lineReverb = presetWith(line, reverb1());
    const PresetValues lineEq = presetWith(line, eq1to3());
    const PresetValues micReverb = presetWith(mic, reverb2());
    const PresetValues micChorusReverb = presetWith(mic, chorusReverb());
    const PresetValues micChorus = presetWith(mic, chorus1());
    // List presets first; then the factory copies in groups that no list
    // shows (their names begin neither with "Preset" nor with "General").
    return {
        {QStringLiteral("Preset1"), QStringLiteral("Reverb1"), line, lineReverb},
        {QStringLiteral("Preset2"), QStringLiteral("EQ1_3"), line, lineEq},
        {QStringLiteral("Preset2_1"), QStringLiteral("Reverb2"), mic, micReverb},
        {QStringLiteral("Preset2_2"), QStringLiteral("Chorus_Reverb"), mic, micChorusReverb},
        {QStringLiteral("Preset2_3"), QStringLiteral("Chorus1"), mic, micChorus},
        {QStringLiteral("Factory_lindf"), QStringLiteral("lindf"), line, lineNew},
        {QStringLiteral("Factory_linre"), QStringLiteral("linre"), line, lineReverb},
        {QStringLiteral("Factory_lineq"), QStringLiteral("lineq"), line, lineEq},
        {QStringLiteral("Factory_micdf"), QStringLiteral("micdf"), mic, micNew},
        {QStringLiteral("Factory_micre"), QStringLiteral("micre"), mic, micReverb},
        {QStringLiteral("Factory_miccb"), QStringLiteral("miccb"), mic, micChorusReverb},
        {QStringLiteral("Factory_micch"), QStringLiteral("micch"), mic, micChorus},
    };
}

bool writeShippedPresetFile(const QString& path, QString* error) {
    // QSettings would merge into an existing file: start from nothing.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        *error = QStringLiteral("cannot remove %1").arg(path);
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSettings settings(path, QSettings::IniFormat);
    for (const ShippedPreset& preset : shippedPresets())
        writePresetGroup(settings, preset.group, preset.name, preset.values);
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
