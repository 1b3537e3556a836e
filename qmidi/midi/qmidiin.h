#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include <atomic>

#include <CoreMIDI/CoreMIDI.h>

struct MidiPortHandles;

// Input connection to one MIDI source; every received packet becomes one
// midiMessageReceived signal, emitted on the MIDI receive thread.
class QMidiIn : public QObject {
    Q_OBJECT
public:
    explicit QMidiIn(QObject* parent = nullptr);
    ~QMidiIn() override;

    static QMap<QString, QString> devices();
    bool connect(int index);
    void disconnect();
    // True while open and the connected source is still one of the system's
    // sources (a replug gives the same port a new endpoint).
    bool endpointListed() const;

    static void midiInputCallback(const MIDIPacketList* list, void* readProcRefCon,
                                  void* srcConnRefCon);

    bool connected;
    MidiPortHandles* handles;

    // What waits for a queued delivery (to a receiver on another thread, such
    // as the window's slot on the GUI thread) is bounded twice: at most
    // kMaxWaitingBytes bytes in at most kMaxWaitingPackets packets. A packet
    // that does not fit is dropped, and so is every one after it until what
    // waits has fallen to half of both bounds; a packet larger than
    // kMaxWaitingBytes never fits. Each burst of drops is traced with its
    // count when it ends, and once a second while it lasts. A source that
    // sends faster than the window handles packets would otherwise keep the
    // window from everything else. The bound holds three configuration dumps
    // (169 three-byte messages each, in one packet or one a packet), and even
    // the window's dearest messages (an equaliser switched on and off during
    // a dump, over a millisecond each) fill it with well under a second of
    // work.
    //
    // A receiver connected directly runs on the receive thread while the
    // packet is in hand, so nothing waits for it, and it gets every packet as
    // long as nothing waits for a queued one. A packet waits when a copy of
    // its array outlives the emission (Qt keeps one for each queued delivery
    // until it is made), and until this object's thread has handled the
    // queued deliveries made before. A receiver connected directly that keeps
    // the arrays therefore makes its packets wait too, until this object's
    // thread handles events again.
    static constexpr int kMaxWaitingBytes = 1536;
    static constexpr int kMaxWaitingPackets = kMaxWaitingBytes / 3;
    // Packets, and their bytes, emitted and still waiting for a queued
    // delivery.
    int waitingPackets() const { return waiting_.load(std::memory_order_relaxed); }
    int waitingBytes() const { return waitingSize_.load(std::memory_order_relaxed); }

signals:
    void midiMessageReceived(const QByteArray& message);

private:
    void deliver(const Byte* data, int size);
    bool admit(int size);
    void packetHandled(int size);
    void noteDropped();
    void traceDropped();

    std::atomic<int> waiting_{0};
    std::atomic<int> waitingSize_{0};
    std::atomic<bool> overloaded_{false};
    std::atomic<int> dropped_{0};
    // When the burst of drops now traced began (steady clock, ns); only the
    // receive thread uses it.
    qint64 burstStart_ = 0;
};
