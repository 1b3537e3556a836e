#include "device/readbacktable.h"

#include "device/midicontroller.h"

#include <QDebug>
#include <QString>
#include <QWidget>

namespace {

// Channel 15, controllers 0 to 42: the control of each effect parameter.
const char* const kEffectControls[] = {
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

struct Row {
    QString objectName;
    int status;
    int controller;
};

void addEqualiser(QList<Row>& rows, const QString& enable, const QString& pregain,
                  const QString& filterBox, const QString& typeBox, int base) {
    rows.append({enable, 0xBE, base});
    rows.append({pregain, 0xBE, base + 1});
    for (int n = 1; n <= 10; ++n) {
        const int first = base + 2 + 6 * (n - 1);
        const QString box = filterBox + QString::number(n);
        rows.append({box, 0xBE, first});
        rows.append({typeBox + QString::number(n), 0xBE, first + 1});
        for (int k = 1; k <= 4; ++k)
            rows.append({box + "_" + QString::number(k), 0xBE, first + 1 + k});
    }
}

QList<Row> rows() {
    QList<Row> result;
    int controller = 0;
    for (const char* name : kEffectControls)
        result.append({QString::fromLatin1(name), 0xBF, controller++});
    addEqualiser(result, "checkBox_line2_6", "horizontalSlider_line2_6_1", "checkBox2_F1_",
                 "comboBox2_F1_", 0);
    addEqualiser(result, "checkBox_line_6", "horizontalSlider_line_6_1", "checkBox_F1_",
                 "comboBox_F1_", 62);
    return result;
}

} // namespace

QMap<int, QWidget*> buildReadBackTable(const QObject* root, const MidiController& controller) {
    Q_UNUSED(controller);
    QMap<int, QWidget*> table;
    const QList<Row> all = rows();
    for (const Row& row : all) {
        auto* control = root->findChild<QWidget*>(row.objectName);
        if (!control) {
            qDebug() << "Read-back: no control named" << row.objectName;
            continue;
        }
        table.insert(readBackKey(row.status, row.controller), control);
    }
    return table;
}
