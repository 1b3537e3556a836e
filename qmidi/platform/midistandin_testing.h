#pragma once

// Test hooks of the MIDI stand-in; never used by the port classes.

#include <CoreMIDI/CoreMIDI.h>

#include <cstddef>
#include <string>
#include <vector>

namespace midistandin {

// The calls whose next use can be made to fail.
enum class Call {
    ClientCreate,
    ClientDispose,
    OutputPortCreate,
    InputPortCreate,
    PortDispose,
    PortConnectSource,
    PortDisconnectSource,
    Send,
    Received,
    DestinationCreate,
    SourceCreate,
    EndpointDispose,
    ObjectGetStringProperty,
    ObjectSetStringProperty,
};

// The next call of this kind does nothing and returns status (non-zero).
void failNextCall(Call call, OSStatus status);
// Forgets every failure armed by failNextCall that has not happened yet.
void clearInjectedFailures();

// Names of the clients and of the ports (of all clients) that exist now, in
// creation order.
std::vector<std::string> liveClientNames();
std::vector<std::string> livePortNames();

// Waits until every packet list queued so far has been handed to its read
// procedure and no read procedure is running. False on timeout, and at once
// when called on the receive thread itself.
bool waitUntilDrained(int timeoutMs);

// True on the layer's receive thread (inside a read procedure).
bool onReceiveThread();

// Packet lists queued for the receive thread and not yet handed over, and
// the most that may wait: senders other than the receive thread are held
// back while the queue is full.
std::size_t queuedPacketLists();
std::size_t maxQueuedPacketLists();

} // namespace midistandin
