#pragma once

// The read-back's table: the control that a parameter of the device's
// configuration dump belongs to, filed under the status and controller number
// by which the device reports it, which are those of the control row's
// protocol entry.

#include "controlmodel/controltable.h"

#include <QHash>

// The key of a received parameter in the read-back table.
constexpr int readBackKey(int status, int controller) {
    return status << 8 | controller;
}

// Every control row under readBackKey of its protocol entry (167 keys).
const QHash<int, const ControlRow*>& readBackTable();

// The row a received parameter applies to, or nullptr when it applies to
// none.
const ControlRow* readBackRow(int status, int controller);
