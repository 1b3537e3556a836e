#pragma once

#include <QMap>
#include <QString>

// How the window names a port: its name, then its running position in the
// scanned list in brackets (a device "Unit" listed first is "Unit [0]").
// Labels key the window's port maps and are the texts of the "MIDI Devices"
// entries.
inline QString portLabel(const QString& name, const QString& key) {
    return name + QStringLiteral(" [") + key + QStringLiteral("]");
}

// True when a scan of the ports (endpoint key -> name) differs from the
// labels remembered for the last one (endpoint key -> label): other keys, or
// the same keys naming other ports. After a quick replug the same keys can
// name other units (two units swap places), and neither the menu nor the
// pairing may go on with the old labels.
inline bool portsListedOtherwise(const QMap<QString, QString>& scan,
                                 const QMap<QString, QString>& known) {
    if (scan.size() != known.size())
        return true;
    for (auto it = scan.constBegin(); it != scan.constEnd(); ++it)
        if (known.value(it.key()) != portLabel(it.value(), it.key()))
            return true;
    return false;
}
