/*
 * Builds the two lookup tables from parameter name to controller number, one per channel. Effect
 * and command names take their number from their place in the arrays, while equaliser names are
 * composed and numbered by a formula. The tables are built anew on each call and returned by
 * value. Inserting into or reordering an array therefore shifts the controller numbers of the
 * names behind the change.
 */
#include "protocol/deviceprotocol.h"

namespace {

// Channel 15: effect parameters, controllers 0 to 42 in this order.
const char* const kEffectParameters[] = {
    "LINEIN噪音门_Enable",
    "LINEIN噪音门_threshold",
    "LINEIN噪音门_ratio",
    "LINEIN噪音门_attack",
    "LINEIN噪音门_release",
    "Line IN增益_Enable",
    "Line IN增益_Mute",
    "Line IN增益_Gain",
    "LINE IN混响_Enable",
    "LINE IN混响_Dry",
    "LINE IN混响_Wet",
    "LINE IN混响_Width",
    "LINE IN混响_Room",
    "LINE IN混响_Damping",
    "LINE IN 3D_Enable",
    "LINE IN 3D_Intensity",
    "LINEIN后级增益_Enable",
    "LINEIN后级增益_Mute",
    "LINEIN后级增益_Gain",
    "MIC噪音门_Enable",
    "MIC噪音门_threshold",
    "MIC噪音门_ratio",
    "MIC噪音门_attack",
    "MIC噪音门_release",
    "麦克风增益_Enable",
    "麦克风增益_Mute",
    "麦克风增益_Gain",
    "麦克风合唱_Enable",
    "麦克风合唱_Delay length",
    "麦克风合唱_Modulation depth",
    "麦克风合唱_Modulation rate",
    "麦克风合唱_Feedback",
    "麦克风合唱_Dry",
    "麦克风合唱_Wet",
    "麦克风混响_Enable",
    "麦克风混响_Dry",
    "麦克风混响_Wet",
    "麦克风混响_Width",
    "麦克风混响_Room",
    "麦克风混响_Damping",
    "MIC后级增益_Enable",
    "MIC后级增益_Mute",
    "MIC后级增益_Gain",
};

// Channel 15: device commands, controllers 125 to 127.
const char* const kCommands[] = {"保存设置", "读取配置", "恢复出厂设置"};

// Channel 14: per input the equaliser enable and pregain, then six
// parameters for each of the ten filters.
const char* const kFilterParameters[] = {"Enable", "Type", "H_F0", "L_F0", "Q", "Gain"};

// Six consecutive controllers per filter follow the two at base. For MIC IN (base 62) the Q of
// filter 3 is 62 + 2 + 12 + 4 = 80. For LINE IN the last one, filter 10 Gain, is 0 + 2 + 54 + 5 =
// 61, just below the MIC IN base.
void addEqualiser(QMap<QString, int>& table, const QString& prefix, int base) {
    table.insert(prefix + "Enable", base);
    table.insert(prefix + "pregain", base + 1);
    for (int n = 1; n <= 10; ++n)
        for (int k = 0; k < 6; ++k)
            table.insert(prefix + "Filter" + QString::number(n) + "_" + kFilterParameters[k],
                         base + 2 + 6 * (n - 1) + k);
}

} // namespace

namespace DeviceProtocol {

QMap<QString, int> effectParameters() {
    QMap<QString, int> table;
    int controller = 0;
    for (const char* name : kEffectParameters)
        table.insert(QString::fromUtf8(name), controller++);
    // Effects stop at 42, so the counter jumps to 125 here; kCommands must keep the order save,
    // read, factory reset.
    controller = kSaveController;
    for (const char* name : kCommands)
        table.insert(QString::fromUtf8(name), controller++);
    return table;
}

QMap<QString, int> equaliserParameters() {
    QMap<QString, int> table;
    addEqualiser(table, QStringLiteral("Line IN EQ_"), kLineEqualiserBase);
    addEqualiser(table, QStringLiteral("麦克风EQ_"), kMicEqualiserBase);
    return table;
}

} // namespace DeviceProtocol
