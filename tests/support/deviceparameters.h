#pragma once
// Every parameter of the device and the control it belongs to, written from
// the device's own numbering (not from the panel's tables), for the tests
// that check the panel against the wire.

#include <QList>
#include <QString>

// One device parameter: how the device reports it and the control it sets.
struct Parameter {
    int status;
    int controller;
    QString control;
};

// Every parameter of the device, from the protocol's numbering: channel 15
// controllers 0 to 42, then channel 14 controllers 0 to 123.
inline QList<Parameter> deviceParameters() {
    static const char* const effect[] = {
        "checkBox_line2_1",         "verticalSlider_line2_1_1", "verticalSlider_line2_1_2",
        "verticalSlider_line2_1_3", "verticalSlider_line2_1_4", "checkBox_line2_2",
        "line_pregain_mute",        "verticalSlider_line2_2_1", "checkBox_line2_3",
        "verticalSlider_line2_3_1", "verticalSlider_line2_3_2", "verticalSlider_line2_3_3",
        "verticalSlider_line2_3_4", "verticalSlider_line2_3_5", "checkBox_line2_4",
        "verticalSlider_line2_4_1", "checkBox_line2_5",         "line_gain_mute",
        "verticalSlider_line2_5_1", "checkBox_line_1",          "verticalSlider_line_1_1",
        "verticalSlider_line_1_2",  "verticalSlider_line_1_3",  "verticalSlider_line_1_4",
        "checkBox_line_2",          "mic_pregain_mute",         "verticalSlider_line_2_1",
        "checkBox_line_3",          "verticalSlider_line_3_3",  "verticalSlider_line_3_5",
        "verticalSlider_line_3_4",  "verticalSlider_line_3_6",  "verticalSlider_line_3_1",
        "verticalSlider_line_3_2",  "checkBox_line_4",          "verticalSlider_line_4_1",
        "verticalSlider_line_4_22", "verticalSlider_line_4_3",  "verticalSlider_line_4_4",
        "verticalSlider_line_4_5",  "checkBox_line_5",          "mic_gain_mute",
        "verticalSlider_line_5_1",
    };
    QList<Parameter> all;
    for (int c = 0; c < 43; ++c)
        all.append({0xBF, c, effect[c]});
    const struct {
        int base;
        const char* enable;
        const char* pregain;
        const char* filter;
        const char* type;
    } equalisers[] = {
        {0, "checkBox_line2_6", "horizontalSlider_line2_6_1", "checkBox2_F1_", "comboBox2_F1_"},
        {62, "checkBox_line_6", "horizontalSlider_line_6_1", "checkBox_F1_", "comboBox_F1_"},
    };
    for (const auto& eq : equalisers) {
        all.append({0xBE, eq.base, eq.enable});
        all.append({0xBE, eq.base + 1, eq.pregain});
        for (int n = 1; n <= 10; ++n) {
            const int first = eq.base + 2 + 6 * (n - 1);
            const QString box = eq.filter + QString::number(n);
            all.append({0xBE, first, box});
            all.append({0xBE, first + 1, eq.type + QString::number(n)});
            for (int k = 1; k <= 4; ++k)
                all.append({0xBE, first + 1 + k, box + "_" + QString::number(k)});
        }
    }
    return all;
}
