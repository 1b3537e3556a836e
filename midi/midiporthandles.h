#pragma once

#include <CoreMIDI/CoreMIDI.h>

// The references an open port object holds: its client, its port and the
// endpoint it is connected to.
struct MidiPortHandles {
    MIDIClientRef clientRef = 0;
    MIDIPortRef portRef = 0;
    MIDIEndpointRef endpointRef = 0;
};
