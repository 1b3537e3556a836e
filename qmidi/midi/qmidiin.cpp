#include "midi/qmidiin.h"

#include "midi/cfstringconvert.h"
#include "midi/midiporthandles.h"

#include <QDebug>
#include <QMetaObject>

#include <chrono>

#include <CoreFoundation/CoreFoundation.h>

QMidiIn::QMidiIn(QObject* parent) : QObject(parent), connected(false), handles(nullptr) {}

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
    const MIDIPacket* packet = &list->packet[0];
    for (UInt32 i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet))
        self->deliver(packet->data, packet->length);
}

void QMidiIn::deliver(const Byte* data, int size) {
    if (!admit(size)) {
        noteDropped();
        return;
    }
    // Let through after drops that left nothing waiting (packets too large
    // to ever fit): that burst is over.
    if (dropped_.load(std::memory_order_acquire) > 0)
        traceDropped();
    // Counted before the emission, so that a queued delivery handled at once
    // on the other thread never counts below zero.
    waiting_.fetch_add(1, std::memory_order_acq_rel);
    waitingSize_.fetch_add(size, std::memory_order_acq_rel);
    // A block of its own also for an empty packet, so that a copy taken of it
    // can be seen.
    QByteArray message;
    message.reserve(qMax(size, 1));
    message.append(reinterpret_cast<const char*>(data), size);
    emit midiMessageReceived(message);
    if (message.isDetached()) {
        // No copy outlived the emission: every receiver has had it already.
        packetHandled(size);
        return;
    }
    // Posted after the queued deliveries, so on this object's thread it runs
    // just after their slots.
    QMetaObject::invokeMethod(
        this, [this, size] { packetHandled(size); }, Qt::QueuedConnection);
}

// Only the receive thread counts up, so what waits never passes the bounds.
bool QMidiIn::admit(int size) {
    if (overloaded_.load(std::memory_order_acquire))
        return false;
    if (size > kMaxWaitingBytes)
        return false; // never fits, whatever waits
    if (waiting_.load(std::memory_order_acquire) < kMaxWaitingPackets &&
        waitingSize_.load(std::memory_order_acquire) + size <= kMaxWaitingBytes)
        return true;
    // The overload is ended by the handling of a packet that waits. The last
    // ones may have been handled since they were counted above, before the
    // flag was set, and so have not seen it: with nothing left waiting,
    // nothing else would ever end it. Sequentially consistent, like the
    // handled side's count and test of the flag, so that one of the two
    // sides always sees the other.
    overloaded_.store(true);
    if (waiting_.load() > 0)
        return false;
    // Nothing waits any more (its bytes were counted down first), so the
    // packet fits.
    if (overloaded_.exchange(false))
        traceDropped();
    return true;
}

void QMidiIn::packetHandled(int size) {
    // The bytes before the packet, so that nothing waiting means no bytes
    // waiting either (see admit).
    const int leftSize = waitingSize_.fetch_sub(size) - size;
    const int left = waiting_.fetch_sub(1) - 1;
    if (!overloaded_.load() || left > kMaxWaitingPackets / 2 || leftSize > kMaxWaitingBytes / 2)
        return;
    if (overloaded_.exchange(false))
        traceDropped();
}

void QMidiIn::noteDropped() {
    const qint64 now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    if (dropped_.fetch_add(1, std::memory_order_acq_rel) == 0) {
        burstStart_ = now;
    } else if (now - burstStart_ >= 1000000000) {
        // A burst that goes on is traced once a second.
        burstStart_ = now;
        traceDropped();
    }
}

// Any thread; each dropped packet is in exactly one line.
void QMidiIn::traceDropped() {
    const int count = dropped_.exchange(0, std::memory_order_acq_rel);
    if (count > 0)
        qWarning() << "MIDI input overloaded: dropped" << count << "packets";
}
