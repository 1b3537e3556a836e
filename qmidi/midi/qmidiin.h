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

    // At most this many received packets wait for the receiver's thread;
    // further ones are dropped until the backlog has fallen to half of it,
    // and each such burst is traced once with its count. A source that sends
    // faster than the window handles packets would otherwise queue without
    // bound and keep the window from everything else.
    static constexpr int kMaxWaitingPackets = 4096;
    // Packets signalled and not yet handled on this object's thread.
    int waitingPackets() const { return waiting.load(std::memory_order_relaxed); }

signals:
    void midiMessageReceived(const QByteArray& message);

private:
    void packetHandled();

    std::atomic<int> waiting{0};
    std::atomic<bool> overloaded{false};
    std::atomic<int> dropped{0};
};
