#pragma once

#include <CoreMIDI/CoreMIDI.h>

// The references an open port object holds: its client, its port and the
// endpoint it is connected to.
struct MidiPortHandles {
    MIDIClientRef clientRef = 0;
    MIDIPortRef portRef = 0;
    MIDIEndpointRef endpointRef = 0;
};

// Disposes the port and then the client a connect attempt created, without
// looking at the statuses, and frees the record.
inline void releaseMidiPortHandles(MidiPortHandles*& handles) {
    if (handles->portRef != 0)
        MIDIPortDispose(handles->portRef);
    if (handles->clientRef != 0)
        MIDIClientDispose(handles->clientRef);
    delete handles;
    handles = nullptr;
}

// True when the open record's endpoint is among the endpoints that count()
// and at() list now (the destinations or the sources).
inline bool endpointListedIn(const MidiPortHandles* handles, ItemCount (*count)(),
                             MIDIEndpointRef (*at)(ItemCount)) {
    if (!handles || handles->endpointRef == 0)
        return false;
    const ItemCount n = count();
    for (ItemCount i = 0; i < n; ++i)
        if (at(i) == handles->endpointRef)
            return true;
    return false;
}
