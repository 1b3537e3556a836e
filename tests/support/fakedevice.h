#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>

#include <CoreMIDI/CoreMIDI.h>

class QThread;

// The audio interface on the other end of the panel's MIDI ports: a virtual
// destination (what the panel's output opens) and a virtual source (what its
// input opens) on the MIDI stand-in.
//
// It records everything the panel sends, keeps the device's parameters
// (channel 15, status 0xBF, controllers 0 to 42; channel 14, status 0xBE,
// controllers 0 to 123) and answers the read-configuration command BF 7E 00
// with a dump: BF 7E 00, the channel-15 parameters as BF cc vv, the
// channel-14 parameters as BE cc vv, BF 7E 01. Factory reset (BF 7F 00) puts
// the parameters back to their factory values (0 unless set); store
// (BF 7D 00) is counted.
//
// Packets arrive on the stand-in's receive thread; the device's own signal
// and its timers live on the thread the device was made on (the GUI thread).
class FakeDevice : public QObject {
    Q_OBJECT
public:
    struct Packet {
        QByteArray bytes;
        QThread* thread = nullptr;    // the thread the packet arrived on
        bool onReceiveThread = false; // that thread is the stand-in's receive thread
    };

    // Plugs in at once, at the end of both endpoint lists. The source's name
    // defaults to the destination's with "MIDIOUT" replaced by "MIDIIN", as
    // the device names its ports.
    explicit FakeDevice(const QString& destinationName = QStringLiteral("ORV MIDIOUT"),
                        const QString& sourceName = QString(), QObject* parent = nullptr);
    ~FakeDevice() override;

    FakeDevice(const FakeDevice&) = delete;
    FakeDevice& operator=(const FakeDevice&) = delete;

    // ---- endpoints
    bool isPlugged() const;
    // Creates new endpoints at the end of both lists (a replug after unplug).
    bool plug();
    // Plugs in so that the destination and the source get these indices
    // (-1: wherever the end is), creating filler endpoints first. False when
    // an index is already below the current count.
    bool plugAt(int destinationIndex, int sourceIndex);
    // Disposes both endpoints; endpoints after them shift down by one.
    void unplug();
    // Disposes the source alone and creates a new one, under the same name,
    // at the end of the source list; false when unplugged or on failure.
    bool replugSource();
    // Renames both endpoints (name and display name follow).
    void rename(const QString& destinationName, const QString& sourceName = QString());
    QString destinationName() const;
    QString sourceName() const;
    MIDIEndpointRef destination() const;
    MIDIEndpointRef source() const;
    // Current positions in the stand-in's lists, -1 when unplugged.
    int destinationIndex() const;
    int sourceIndex() const;
    // The window's labels for the two ports: name, " [", index, "]".
    QString outputLabel() const;
    QString inputLabel() const;

    // Filler endpoints of this device's client (other devices, in effect),
    // named "Filler MIDIOUT k" and "Filler MIDIIN k"; removed with the device.
    void addFillers(int destinations, int sources);
    void removeFillers();

    // ---- what the panel sent
    QList<Packet> packets() const;
    // Every received packet split into three-byte messages, in order; one
    // or two bytes left over at a packet's end are not a message.
    QList<QByteArray> messages() const;
    int messageCount() const;
    int packetCount() const;
    void clearReceived();
    // Processes events until at least count messages (packets) have arrived
    // in all, or the timeout passes.
    bool waitForMessages(int count, int timeoutMs = 10000);
    bool waitForPackets(int count, int timeoutMs = 10000);

    // ---- the device's state
    // status 0xBF or 0xBE; -1 for a controller outside the tables.
    int parameter(int status, int controller) const;
    void setParameter(int status, int controller, int value);
    // Sets the value that factory reset returns to (and the current one).
    void setFactoryParameter(int status, int controller, int value);
    int readRequestCount() const;
    int storeCount() const;
    int factoryResetCount() const;

    // ---- how the device answers a read request
    void setAnswering(bool answering); // false: never answers
    // 0 (the default) answers from the read callback on the receive thread;
    // more sends the dump that many milliseconds later from this object's thread.
    void setAnswerDelay(int ms);
    // The dump goes out in packets of this many pieces (messages, or a junk
    // insertion), one MIDIReceived each; 0 (the default) sends one packet.
    void setMessagesPerPacket(int count);
    // Puts these bytes into the dump before its message number position
    // (0: before the begin marker; 169 or more: after the end marker).
    void addJunk(const QByteArray& junk, int position);
    void clearJunk();
    // The dump as it would go out now, as packets.
    QList<QByteArray> dumpPackets() const;

    // ---- sending from the device
    // One MIDIReceived with all these packets in one list; false on failure.
    bool sendPacketList(const QList<QByteArray>& packets);
    bool sendPacket(const QByteArray& bytes) { return sendPacketList({bytes}); }
    // Sends the dump now as configured.
    bool sendDump();

signals:
    // One received packet, emitted on this object's thread.
    void packetReceived(const QByteArray& bytes);

private:
    static constexpr int kChannel15Count = 43;
    static constexpr int kChannel14Count = 124;

    static void readProc(const MIDIPacketList* list, void* refCon, void* srcConnRefCon);
    void handlePacket(const QByteArray& bytes);
    int* slot(int status, int controller);
    const int* slot(int status, int controller) const;
    QList<QByteArray> dumpPacketsLocked() const;
    bool createEndpoints();

    MIDIClientRef client_ = 0;
    QList<MIDIEndpointRef> fillers_;
    int fillerDestinations_ = 0;
    int fillerSources_ = 0;

    mutable QMutex mutex_; // guards everything below (the read callback runs elsewhere)
    MIDIEndpointRef destinationRef_ = 0;
    MIDIEndpointRef sourceRef_ = 0;
    QString destName_;
    QString srcName_;
    QList<Packet> received_;
    QList<QByteArray> receivedMessages_;
    int channel15_[kChannel15Count] = {};
    int channel14_[kChannel14Count] = {};
    int factory15_[kChannel15Count] = {};
    int factory14_[kChannel14Count] = {};
    int readRequests_ = 0;
    int stores_ = 0;
    int factoryResets_ = 0;
    bool answering_ = true;
    int answerDelayMs_ = 0;
    int messagesPerPacket_ = 0;
    QList<QPair<int, QByteArray>> junk_;
};
