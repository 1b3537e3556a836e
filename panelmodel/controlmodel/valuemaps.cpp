#include "controlmodel/valuemaps.h"

#include <QDebug>
#include <QMap>

namespace {

QMap<QString, int>& typeCodes() {
    static QMap<QString, int> table;
    return table;
}

} // namespace

double mapRange(double value, double inMin, double inMax, double outMin, double outMax) {
    const double r = (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
    const double rounded = QString::number(r, 'f', 2).toDouble();
    // "-0.00" reads back as negative zero, which would print as "-0".
    return rounded == 0.0 ? 0.0 : rounded;
}

quint16 combineBytes(int high, int low) {
    // One test for both halves; a negative half fails it too.
    if ((static_cast<quint32>(high) | static_cast<quint32>(low)) < 128u)
        return static_cast<quint16>(high * 128 + low);
    qWarning("Values should be in the range 0-127");
    return 0;
}

void filterTypeTable() {
    // A type's code is its place in the list every type box shows.
    QMap<QString, int>& table = typeCodes();
    const QStringList& names = filterTypeNames();
    for (int code = 0; code < names.size(); ++code)
        table.insert(names[code], code);
}

int filterTypeCode(const QString& name) {
    static const bool filled = (filterTypeTable(), true);
    Q_UNUSED(filled);
    return typeCodes().value(name, -1);
}

const QStringList& filterTypeNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : kFilterTypes)
            list.append(QLatin1String(name));
        return list;
    }();
    return names;
}
