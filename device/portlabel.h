#pragma once

#include <QString>

// How the window names a port: its name, then its running position in the
// scanned list in brackets (a device "Unit" listed first is "Unit [0]").
// Labels key the window's port maps and are the texts of the "MIDI Devices"
// entries.
inline QString portLabel(const QString& name, const QString& key) {
    return name + QStringLiteral(" [") + key + QStringLiteral("]");
}
