/*
 * Opens one CoreMIDI source and turns the packets it accepts into Qt signals. connect() builds
 * client, port and source connection in that order, and disconnect() takes them down in reverse.
 * The callback counts packets into waiting on the MIDI receive thread, and packetHandled() counts
 * them out on the object's own thread. When the backlog reaches its limit, overloaded makes the
 * callback drop packets until enough have been handled.
 */
#include "midi/qmidiin.h"

#include "midi/cfstringconvert.h"
#include "midi/midiporthandles.h"

#include <QDebug>

#include <CoreFoundation/CoreFoundation.h>

QMidiIn::QMidiIn(QObject* parent) : QObject(parent), connected(false), handles(nullptr) {
    // Connected before any receiver, so for every packet this runs on this
    // object's thread just before the receivers' slots: what it counts down
    // is what still waits there.
    QObject::connect(this, &QMidiIn::midiMessageReceived, this, [this] { packetHandled(); });
}

// The port holds this object as its callback context, so an open port must be disposed of before
// the object goes.
QMidiIn::~QMidiIn() {
    disconnect();
}

// Keys are source indices as text, the numbers connect() takes. A source without a readable name
// is skipped and the others keep their index: if source 1 of 3 has none, the keys are "0" and "2".
QMap<QString, QString> QMidiIn::devices() {
    QMap<QString, QString> result;
    const ItemCount count = MIDIGetNumberOfSources();
    for (ItemCount i = 0; i < count; ++i) {
        MIDIEndpointRef endpoint = MIDIGetSource(i);
        CFStringRef name = nullptr;
        if (MIDIObjectGetStringProperty(endpoint, kMIDIPropertyName, &name) != noErr || !name)
            continue;
        result.insert(QString::number(i), qStringFromCFString(name));
        CFRelease(name);
    }
    return result;
}

// Every failing path releases handles, so after false it is null and connected is still false.
bool QMidiIn::connect(int index) {
    if (connected)
        disconnect();

    handles = new MidiPortHandles;
    // Each step's status is checked: a failed step must not be reported as an
    // open input that never delivers anything.
    OSStatus status = MIDIClientCreate(CFSTR("QMidiClient"), nullptr, nullptr, &handles->clientRef);
    if (status != noErr) {
        qDebug() << "Error: MIDIClientCreate failed with error code:" << status;
        // Zeroed so that the release helper does not dispose of a client that was never created.
        handles->clientRef = 0;
        releaseMidiPortHandles(handles);
        return false;
    }
    // The this argument comes back to the callback as readProcRefCon.
    status = MIDIInputPortCreate(handles->clientRef, CFSTR("QMidiInPort"), midiInputCallback, this,
                                 &handles->portRef);
    if (status != noErr) {
        qDebug() << "Error: MIDIInputPortCreate failed with error code:" << status;
        handles->portRef = 0;
        releaseMidiPortHandles(handles);
        return false;
    }
    // An index outside the list (a negative one too) gives 0.
    handles->endpointRef = MIDIGetSource(static_cast<ItemCount>(index));
    if (handles->endpointRef != 0) {
        status = MIDIPortConnectSource(handles->portRef, handles->endpointRef, nullptr);
        if (status == noErr) {
            connected = true;
            qDebug() << "MIDI input device connected successfully.";
            return true;
        }
        qDebug() << "Error: MIDIPortConnectSource failed with error code:" << status;
    } else {
        qDebug() << "Error: Unable to get MIDI input device.";
    }
    releaseMidiPortHandles(handles);
    return false;
}

void QMidiIn::disconnect() {
    if (!connected)
        return;
    if (handles) {
        if (handles->portRef != 0 && handles->endpointRef != 0) {
            const OSStatus status =
                MIDIPortDisconnectSource(handles->portRef, handles->endpointRef);
            if (status != noErr)
                qDebug() << "Error disconnecting MIDI port source: " << status;
        }
        if (handles->portRef != 0) {
            const OSStatus status = MIDIPortDispose(handles->portRef);
            if (status != noErr)
                qDebug() << "Error disposing MIDI port: " << status;
            handles->portRef = 0;
        }
        if (handles->clientRef != 0) {
            const OSStatus status = MIDIClientDispose(handles->clientRef);
            if (status != noErr)
                qDebug() << "Error disposing MIDI client: " << status;
            handles->clientRef = 0;
        }
    }
    connected = false;
    delete handles;
    handles = nullptr;
}

// An unplugged source shows up here, while connected stays true until disconnect().
bool QMidiIn::endpointListed() const {
    return connected && endpointListedIn(handles, &MIDIGetNumberOfSources, &MIDIGetSource);
}

// Runs on the MIDI receive thread: one signal per packet, the bytes exactly
// as they came.
void QMidiIn::midiInputCallback(const MIDIPacketList* list, void* readProcRefCon, void*) {
    if (!readProcRefCon || !list)
        return;
    auto* self = static_cast<QMidiIn*>(readProcRefCon);
    // Packets vary in length, so the next one is found with MIDIPacketNext and not by indexing.
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet)) {
        // Only this thread counts up, so the backlog never passes the limit.
        if (self->overloaded.load(std::memory_order_acquire) ||
            self->waiting.load(std::memory_order_acquire) >= kMaxWaitingPackets) {
            self->overloaded.store(true, std::memory_order_release);
            self->dropped.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        // Counted before the signal, since the other thread may handle the packet at once and
        // would take waiting below zero.
        self->waiting.fetch_add(1, std::memory_order_acq_rel);
        // The bytes are copied because the packet list is only valid during the callback.
        const QByteArray message(reinterpret_cast<const char*>(packet->data), packet->length);
        emit self->midiMessageReceived(message);
    }
}

void QMidiIn::packetHandled() {
    // fetch_sub returns the old value, so left excludes this packet. With a limit of 4096,
    // dropping ends once left is down to 2048.
    const int left = waiting.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left > kMaxWaitingPackets / 2 || !overloaded.load(std::memory_order_acquire))
        return;
    overloaded.store(false, std::memory_order_release);
    qWarning() << "MIDI input overloaded: dropped" << dropped.exchange(0) << "packets";
}
