#pragma once

// Test hooks of the sender's pause; never used by the program itself.

#include <QtGlobal>

namespace senderpause {

// How often the pauses' wake-up has gone off on the calling thread so far,
// counted in expirations of its timer (each one counts, also when several
// came before the event loop looked).
quint64 wakeUps();

} // namespace senderpause
