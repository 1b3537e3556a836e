#pragma once

// The pause after each parameter send. It waits until its time is over
// while the thread's event loop keeps handling events (user input, timers,
// packets from the device), so a handler run inside it may send and pause in
// turn: the inner pause lasts its own time, and the outer one ends as soon
// as its own time has passed once the inner has returned. So deep inside
// nested sends that the thread's stack runs short, a pause waits out its
// time without handling events, and the nesting unwinds.
//
// On the application's thread under Linux the wait ends on a timer file to
// the nanosecond; elsewhere on a precise timer of the event loop. Either
// way one wake-up serves every pause of a thread, whatever the nesting, and
// it goes off only for a pause that is waiting in its own loop: while a
// modal box opened inside a pause is up, it sleeps.
class SenderPause {
public:
    SenderPause() = delete;

    // Pauses for ms milliseconds on a monotonic clock, handling events.
    static void pauseFor(int ms);
};
