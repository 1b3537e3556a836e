#pragma once

// The part of the system's MIDI services that the MIDI port classes and the
// tests use, for systems that have none of their own. Same names, types and
// results as the real services; behind them is a registry of clients, ports
// and endpoints inside this process (platform/midistandin.cpp).
//
// Every call that returns an OSStatus returns 0 (noErr) on success and one of
// the negative codes below otherwise. References are never reused within a
// process. Endpoint indices are positions in the current list: removing an
// endpoint shifts the ones after it, and an index outside the list gives 0.
// Read procedures run on one receive thread of the layer, in the order the
// packets were sent; never on the sender's thread and never inside MIDISend.

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>

extern "C" {

typedef UInt32 MIDIObjectRef;
typedef MIDIObjectRef MIDIClientRef;
typedef MIDIObjectRef MIDIPortRef;
typedef MIDIObjectRef MIDIEndpointRef;
typedef UInt64 MIDITimeStamp; // 0 means now

enum : OSStatus {
    kMIDIInvalidClient = -10830,
    kMIDIInvalidPort = -10831,
    kMIDIWrongEndpointType = -10832,
    kMIDINoConnection = -10833,
    kMIDIUnknownProperty = -10835,
    kMIDIObjectNotFound = -10842,
};

// Packets are laid out back to back: the next packet starts directly after
// the current packet's data, so the structures carry no padding at all.
#pragma pack(push, 1)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    UInt16 length;
    Byte data[256];
};
struct MIDIPacketList {
    UInt32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

struct MIDINotification {
    SInt32 messageID;
    UInt32 messageSize;
};

typedef void (*MIDINotifyProc)(const MIDINotification* message, void* refCon);
typedef void (*MIDIReadProc)(const MIDIPacketList* pktlist, void* readProcRefCon,
                             void* srcConnRefCon);

// Property names for MIDIObjectGetStringProperty / MIDIObjectSetStringProperty.
// An endpoint's display name follows its name until it is set on its own.
extern const CFStringRef kMIDIPropertyName;
extern const CFStringRef kMIDIPropertyDisplayName;

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notifyProc, void* notifyRefCon,
                          MIDIClientRef* outClient);
// Also disposes the client's ports and virtual endpoints.
OSStatus MIDIClientDispose(MIDIClientRef client);

OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIPortRef* outPort);
OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef portName, MIDIReadProc readProc,
                             void* refCon, MIDIPortRef* outPort);
OSStatus MIDIPortDispose(MIDIPortRef port);
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

ItemCount MIDIGetNumberOfDestinations(void);
MIDIEndpointRef MIDIGetDestination(ItemCount destIndex0);
ItemCount MIDIGetNumberOfSources(void);
MIDIEndpointRef MIDIGetSource(ItemCount sourceIndex0);

// On success *str is a new string the caller releases with CFRelease.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef* str);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef obj, CFStringRef propertyID, CFStringRef str);

MIDIPacket* MIDIPacketListInit(MIDIPacketList* pktlist);
// Adds one packet after curPacket; null when the data do not fit listSize bytes.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* pktlist, ByteCount listSize, MIDIPacket* curPacket,
                              MIDITimeStamp time, ByteCount nData, const Byte* data);

// The packet after pkt (pointer arithmetic: a packet may hold more than the
// nominal 256 data bytes).
inline MIDIPacket* MIDIPacketNext(const MIDIPacket* pkt) {
    // Computed from the packet's start rather than by indexing data[], whose
    // declared size a long packet exceeds.
    const Byte* start = reinterpret_cast<const Byte*>(pkt);
    return reinterpret_cast<MIDIPacket*>(
        const_cast<Byte*>(start + offsetof(MIDIPacket, data) + pkt->length));
}

// Queues the list for the destination's read procedure and returns at once;
// a destination that no longer exists gives a non-zero status.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef dest, const MIDIPacketList* pktlist);

// Virtual endpoints: what a device on the other end of the ports is made of.
OSStatus MIDIDestinationCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc,
                               void* refCon, MIDIEndpointRef* outDest);
OSStatus MIDISourceCreate(MIDIClientRef client, CFStringRef name, MIDIEndpointRef* outSrc);
// Queues the list for every input port connected to the virtual source.
OSStatus MIDIReceived(MIDIEndpointRef src, const MIDIPacketList* pktlist);
OSStatus MIDIEndpointDispose(MIDIEndpointRef endpt);
}
