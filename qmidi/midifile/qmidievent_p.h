#pragma once

// The layout of a channel message, shared by the event record's packed form,
// the file writer and the player.

#include <cstddef>

#include "midifile/qmidievent.h"

enum class ChannelMessageForm {
    Packed, // members as they are, each byte cut to 8 bits
    File,   // channel cut to 4 bits and data bytes to 7, as a file holds them
    Wire    // as Packed, but none (length 0) unless every member is in its range
};

// The event's channel message as byte0 | byte1 << 8 | byte2 << 16 in
// *message, and its length in bytes (2 or 3); 0, with *message 0, for an
// event that is no channel message.
int channelMessage(const QMidiEvent& event, ChannelMessageForm form, quint32* message);

// The memory of the blocks events are carved from, which the C library's
// allocator does not see; 0 where each event is an allocation of its own.
std::size_t qmidiEventBlockBytes();
