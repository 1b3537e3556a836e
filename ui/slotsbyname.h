#pragma once

class QObject;

// Connects every "on_<object name>_<signal>" slot of receiver to that signal
// of the first object below receiver (or receiver itself) with that name: the
// same connections, in the same order and with the same trace lines, as
// QMetaObject::connectSlotsByName, which compares every slot with every
// object name. Here each slot looks up only the names its own underscores
// allow, which the window's thousands of objects make worth it.
void connectSlotsByObjectName(QObject* receiver);
