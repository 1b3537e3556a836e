/*
 * Sends raw MIDI bytes to one CoreMIDI destination, each message as a single packet. devices()
 * lists the destinations under the index that connect() takes; connect() opens a client and an
 * output port, and the send methods then pass their bytes to sendPacket(), which traces the packet
 * list and calls MIDISend. The connected flag ties this together: the send methods and
 * disconnect() use the handles only while it is true, and a message for a closed port is dropped
 * with a debug line. Each send method first sets lastSendStatus_ to noErr, so a dropped message
 * leaves no older failure behind.
 */
#include "midi/qmidiout.h"

#include "midi/cfstringconvert.h"
#include "midi/midiporthandles.h"

#include <QDebug>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreMIDI/CoreMIDI.h>

#include <cstring>

namespace {

// The packet list every send is built in: one packet, its data after the
// list's and the packet's headers.
constexpr ByteCount kPacketListSize = 272;

// One byte as two upper-case hexadecimal digits, read unsigned.
QString hexByte(Byte byte) {
    return QString::number(byte, 16).rightJustified(2, '0').toUpper();
}

void traceBytes(const Byte* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        qDebug() << hexByte(bytes[i]);
}

void dumpPacketList(const MIDIPacketList* list) {
    qDebug() << "MIDIPacketList content:";
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i) {
        qDebug() << "Time:" << static_cast<quint64>(packet->timeStamp);
        qDebug() << "Length:" << packet->length;
        qDebug() << "Data:";
        traceBytes(packet->data, packet->length);
        // Packets vary in length, so the next one is found from the current one; indexing the
        // packet array would land in the wrong place.
        packet = MIDIPacketNext(packet);
    }
}

// Sends the bytes as one packet with time stamp 0 (now), tracing the list and
// then the given failure or success line. Returns the send's status, or 0
// when no packet could be built and nothing was sent.
OSStatus sendPacket(const MidiPortHandles* handles, const Byte* bytes, std::size_t size,
                    const char* failureText, const char* successText) {
    alignas(8) Byte buffer[kPacketListSize];
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
    MIDIPacket* packet = MIDIPacketListInit(list);
    if (!packet) {
        qDebug() << "Failed to initialize MIDIPacketList";
        return noErr;
    }
    // Null means the message does not fit beside the headers in the 272 bytes. It is dropped
    // whole, not split over packets, and the caller still sees noErr.
    packet = MIDIPacketListAdd(list, kPacketListSize, packet, 0, size, bytes);
    if (!packet) {
        qDebug() << "Failed to add packet to MIDIPacketList";
        return noErr;
    }
    dumpPacketList(list);
    const OSStatus status = MIDISend(handles->portRef, handles->endpointRef, list);
    if (status != noErr)
        qDebug() << failureText << status;
    else
        qDebug() << successText;
    return status;
}

} // namespace

QMidiOut::QMidiOut() : handles(nullptr), connected(false) {}

QMidiOut::~QMidiOut() {
    if (connected)
        disconnect();
}

QMap<QString, QString> QMidiOut::devices() {
    QMap<QString, QString> result;
    // One pass of the run loop with a zero timeout handles what is already waiting, so that
    // pending notices of added or removed devices can arrive before the count is read.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    const ItemCount count = MIDIGetNumberOfDestinations();
    for (ItemCount i = 0; i < count; ++i) {
        MIDIEndpointRef endpoint = MIDIGetDestination(i);
        // A destination without a reference or a name is skipped but keeps its number: if 1 drops
        // out of three, the keys are "0" and "2", still right for connect().
        if (endpoint == 0)
            continue;
        CFStringRef name = nullptr;
        if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyDisplayName, &name) != noErr ||
            !name)
            continue;
        char buffer[256];
        QString text;
        if (CFStringGetCString(name, buffer, sizeof buffer, kCFStringEncodingUTF8))
            text =
                QString::fromUtf8(buffer, static_cast<qsizetype>(qstrnlen(buffer, sizeof buffer)));
        else
            text = qStringFromCFString(name); // longer than the buffer: keep the whole name
        // The property call hands over a reference of its own, so each name must be released once
        // its text is copied.
        CFRelease(name);
        result.insert(QString::number(i), text);
    }
    return result;
}

bool QMidiOut::connect(int index) {
    // An open connection is closed first, even when the new index then proves bad; otherwise the
    // new handles would overwrite the old ones and leak them.
    if (connected)
        disconnect();

    handles = new MidiPortHandles;
    OSStatus status =
        MIDIClientCreate(CFSTR("QMidi Client"), nullptr, nullptr, &handles->clientRef);
    if (status != noErr) {
        qDebug() << "Error: MIDIClientCreate failed with error code:" << status;
        handles->clientRef = 0;
        releaseMidiPortHandles(handles);
        return false;
    }
    status =
        MIDIOutputPortCreate(handles->clientRef, CFSTR("QMidi Output Port"), &handles->portRef);
    if (status != noErr) {
        qDebug() << "Error: MIDIOutputPortCreate failed with error code:" << status;
        handles->portRef = 0;
        releaseMidiPortHandles(handles);
        return false;
    }

    qDebug() << "Trying to connect to MIDI destination with index:" << index;
    const ItemCount count = MIDIGetNumberOfDestinations();
    qDebug() << "Number of MIDI destinations available:" << count;
    // The sign is tested before the cast, as ItemCount is unsigned. With two destinations 0 and 1
    // pass, while 2 and -1 are refused.
    if (index < 0 || static_cast<ItemCount>(index) >= count) {
        qDebug() << "Error: Index out of range.";
        releaseMidiPortHandles(handles);
        return false;
    }
    handles->endpointRef = MIDIGetDestination(static_cast<ItemCount>(index));
    if (handles->endpointRef == 0) {
        qDebug() << "Error: Unable to get MIDI destination.";
        releaseMidiPortHandles(handles);
        return false;
    }
    // Set last, once client, port and endpoint all exist, because the send methods test this flag
    // alone before they use them.
    connected = true;
    qDebug() << "MIDI output device connected successfully.";
    return true;
}

void QMidiOut::disconnect() {
    if (!connected)
        return;
    if (handles) {
        // The port goes before the client it was made from. The endpoint belongs to the system and
        // is not disposed.
        if (handles->portRef != 0) {
            MIDIPortDispose(handles->portRef);
            handles->portRef = 0;
        }
        if (handles->clientRef != 0) {
            MIDIClientDispose(handles->clientRef);
            handles->clientRef = 0;
        }
    }
    connected = false;
    delete handles;
    handles = nullptr;
}

bool QMidiOut::endpointListed() const {
    return connected &&
           endpointListedIn(handles, &MIDIGetNumberOfDestinations, &MIDIGetDestination);
}

void QMidiOut::sendMidiMessage(const QString& kind, const QVariant& payload) {
    lastSendStatus_ = noErr;
    if (!connected) {
        qDebug() << "no connect";
        return;
    }
    if (kind == QLatin1String("short")) {
        if (!payload.canConvert<QByteArray>()) {
            qDebug() << "Invalid message type for short message";
            return;
        }
        const QByteArray bytes = payload.toByteArray();
        if (bytes.size() != 3) {
            qDebug() << "Invalid short message size, must be 3 bytes";
            return;
        }
        qDebug() << "shortMsg:" << bytes.toHex().toUpper();
        sendMsg(bytes);
    } else if (kind == QLatin1String("sysex")) {
        // A payload that cannot become bytes gives an empty array here, which sendSysEx() then
        // drops.
        const QByteArray bytes = payload.toByteArray();
        qDebug() << "MIDI Message in Hex:" << QString::fromLatin1(bytes.toHex(' ').toUpper());
        sendSysEx(bytes);
    } else {
        qDebug() << "no know message" << kind;
    }
}

void QMidiOut::sendMsg(const QByteArray& message) {
    lastSendStatus_ = noErr;
    if (!connected) {
        qDebug() << "No connection";
        return;
    }
    // Two-byte messages such as a program change do not pass here; they can go through
    // sendSysEx().
    if (message.size() != 3) {
        qDebug() << "Invalid message size, must be 3 bytes";
        return;
    }
    Byte bytes[3];
    std::memcpy(bytes, message.constData(), 3);
    qDebug() << "Sending short MIDI message:";
    traceBytes(bytes, 3);

    lastSendStatus_ =
        sendPacket(handles, bytes, 3, "Error: Failed to send short MIDI message. Error code:",
                   "Short MIDI message sent successfully.");
}

// Takes bytes of any kind, not just system-exclusive ones: neither F0 nor F7 is looked for, and
// MidiPlayer sends its two- and three-byte channel messages this way.
void QMidiOut::sendSysEx(const QByteArray& data) {
    lastSendStatus_ = noErr;
    if (!connected) {
        qDebug() << "No connection";
        return;
    }
    if (data.isEmpty()) {
        qDebug() << "Data is empty";
        return;
    }
    const auto* bytes = reinterpret_cast<const Byte*>(data.constData());
    const auto size = static_cast<std::size_t>(data.size());
    qDebug() << "Sending SysEx message:";
    traceBytes(bytes, size);

    lastSendStatus_ = sendPacket(
        handles, bytes, size,
        "Error: Failed to send SysEx message. Error code:", "SysEx message sent successfully.");
}

// Generic channel-message senders: part of the library's interface, with no
// behaviour of their own.
void QMidiOut::setInstrument(int, int) {}
void QMidiOut::noteOn(int, int, int) {}
void QMidiOut::noteOff(int, int, int) {}
void QMidiOut::pitchWheel(int, int) {}
void QMidiOut::channelAftertouch(int, int) {}
void QMidiOut::polyphonicAftertouch(int, int, int) {}
void QMidiOut::controlChange(int, int, int) {}
void QMidiOut::stopAll() {}
void QMidiOut::stopAll(int) {}
