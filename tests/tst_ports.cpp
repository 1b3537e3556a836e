// The MIDI port classes over the stand-in: listing, connecting, sending one
// packet, and turning received packets into signals on the GUI thread.

#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <CoreMIDI/CoreMIDI.h>

#include <vector>

namespace {

// Captures the debug lines of one test and keeps them out of the log.
class Traces {
public:
    Traces() {
        current = this;
        previous = qInstallMessageHandler(&Traces::handler);
    }
    ~Traces() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QStringList lines() const {
        QMutexLocker locker(&mutex);
        return captured;
    }
    bool has(const QString& line) const { return lines().contains(line); }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (!current)
            return;
        QMutexLocker locker(&current->mutex);
        current->captured << message;
    }
    static inline Traces* current = nullptr;
    QtMessageHandler previous = nullptr;
    mutable QMutex mutex;
    QStringList captured;
};

// A bare device on the other end: one destination that keeps what arrives,
// one source, owned by a client of its own.
class Endpoints {
public:
    explicit Endpoints(const char* name = "Test Device") {
        MIDIClientCreate(CFSTR("test endpoints"), nullptr, nullptr, &client);
        CFStringRef cfName = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        MIDIDestinationCreate(client, cfName, &Endpoints::read, this, &destination);
        MIDISourceCreate(client, cfName, &source);
        CFRelease(cfName);
    }
    ~Endpoints() { MIDIClientDispose(client); }

    std::vector<std::vector<Byte>> packets() const {
        QMutexLocker locker(&mutex);
        return received;
    }

    MIDIClientRef client = 0;
    MIDIEndpointRef destination = 0;
    MIDIEndpointRef source = 0;

private:
    static void read(const MIDIPacketList* list, void* refCon, void*) {
        auto* self = static_cast<Endpoints*>(refCon);
        QMutexLocker locker(&self->mutex);
        const MIDIPacket* packet = &list->packet[0];
        for (UInt32 i = 0; i < list->numPackets; ++i) {
            self->received.emplace_back(packet->data, packet->data + packet->length);
            packet = MIDIPacketNext(packet);
        }
    }
    mutable QMutex mutex;
    std::vector<std::vector<Byte>> received;
};

int indexOf(const QMap<QString, QString>& map, const QString& name) {
    return map.key(name, QStringLiteral("-1")).toInt();
}

} // namespace

class TestPorts : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void outputConnectOutOfRange_data();
    void outputConnectOutOfRange();
    void sysexFitsOnePacketOnly_data();
    void sysexFitsOnePacketOnly();
    void inputDeliversOnGuiThread();
};

void TestPorts::cleanup() {
    midistandin::clearInjectedFailures();
    QVERIFY(midistandin::waitUntilDrained(10000));
    QVERIFY(midistandin::liveClientNames().empty());
}

void TestPorts::outputConnectOutOfRange_data() {
    QTest::addColumn<int>("offset");
    QTest::newRow("-1") << -1;
    QTest::newRow("n") << 0;
}

void TestPorts::outputConnectOutOfRange() {
    QFETCH(int, offset);
    Endpoints device;
    Traces traces;
    QMidiOut out;
    const int n = static_cast<int>(MIDIGetNumberOfDestinations());
    const int index = offset < 0 ? -1 : n;
    QVERIFY(!out.connect(index));
    QVERIFY(!out.connected);
    QVERIFY(!out.handles);
    QVERIFY(traces.has("Error: Index out of range."));
    QCOMPARE(midistandin::livePortNames(), std::vector<std::string>());
}

void TestPorts::sysexFitsOnePacketOnly_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sent");
    QTest::newRow("258 bytes") << 258 << true;
    QTest::newRow("259 bytes") << 259 << false;
}

void TestPorts::sysexFitsOnePacketOnly() {
    QFETCH(int, size);
    QFETCH(bool, sent);
    Endpoints device;
    QMidiOut out;
    QVERIFY(out.connect(indexOf(QMidiOut::devices(), "Test Device")));
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i & 0x7F);
    Traces traces;
    out.sendSysEx(data);
    QVERIFY(midistandin::waitUntilDrained(10000));
    const auto packets = device.packets();
    if (sent) {
        QCOMPARE(packets.size(), std::size_t(1));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(packets[0].data()),
                            static_cast<qsizetype>(packets[0].size())),
                 data);
        QVERIFY(traces.has("SysEx message sent successfully."));
    } else {
        QVERIFY(packets.empty());
        QVERIFY(traces.has("Failed to add packet to MIDIPacketList"));
    }
}

void TestPorts::inputDeliversOnGuiThread() {
    Endpoints device;
    QMidiIn in;
    QVERIFY(in.connect(indexOf(QMidiIn::devices(), "Test Device")));
    QList<QByteArray> got;
    QList<QThread*> threads;
    QObject receiver;
    QObject::connect(&in, &QMidiIn::midiMessageReceived, &receiver, [&](const QByteArray& message) {
        got << message;
        threads << QThread::currentThread();
    });
    alignas(8) Byte buffer[64];
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
    MIDIPacket* packet = MIDIPacketListInit(list);
    const Byte a[] = {0xBF, 0x01, 0x40};
    const Byte b[] = {0xBE, 0x02, 0x05, 0xBE, 0x03, 0x06};
    packet = MIDIPacketListAdd(list, sizeof buffer, packet, 0, sizeof a, a);
    packet = MIDIPacketListAdd(list, sizeof buffer, packet, 0, sizeof b, b);
    packet = MIDIPacketListAdd(list, sizeof buffer, packet, 0, 0, nullptr);
    QVERIFY(packet);
    QCOMPARE(MIDIReceived(device.source, list), noErr);
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, 10000);
    QCOMPARE(got[0], QByteArray("\xBF\x01\x40"));
    QCOMPARE(got[1], QByteArray("\xBE\x02\x05\xBE\x03\x06"));
    QCOMPARE(got[2], QByteArray());
    for (QThread* thread : threads)
        QCOMPARE(thread, QThread::currentThread());
}

QTEST_GUILESS_MAIN(TestPorts)
#include "tst_ports.moc"
