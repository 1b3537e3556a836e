#pragma once

#include <QMap>

class MidiController;
class QObject;
class QWidget;

// The key of a received parameter in the read-back table.
constexpr int readBackKey(int status, int controller) {
    return status << 8 | controller;
}

// Finds, under root, the control of every device parameter and files it under
// the status and controller number by which the device reports the parameter.
QMap<int, QWidget*> buildReadBackTable(const QObject* root, const MidiController& controller);
