// The fake device of the test support, seen through the port classes the way
// the panel sees it.

#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/tracerecorder.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

namespace {

// The panel's side: an output and an input opened on the device, and every
// received packet collected on the GUI thread.
class Panel : public QObject {
public:
    explicit Panel(const FakeDevice& device) {
        // The connection is made before the input opens, so no early packet is missed. With the
        // panel as context object, a signal emitted on another thread is queued to the panel's
        // thread and reaches the list when the event loop runs.
        QObject::connect(&in, &QMidiIn::midiMessageReceived, this,
                         [this](const QByteArray& m) { received << m; });
        // Both indices are read once, here, so the device must be plugged in before the panel is
        // built.
        out.connect(device.destinationIndex());
        in.connect(device.sourceIndex());
    }
    void send(const QByteArray& message) { out.sendMidiMessage("sysex", message); }
    QByteArray all() const { return received.join(); }

    // Declared before the ports, so it is constructed before them and destroyed after them; traces
    // from opening and closing fall within its lifetime.
    TraceRecorder quiet; // the port classes' traces stay out of the log
    QMidiOut out;
    QMidiIn in;
    QList<QByteArray> received;
};

// The dump the device sends for these parameters, built from the protocol:
// begin marker, channel 15 controllers 0..42, channel 14 controllers 0..123,
// end marker.
QByteArray expectedDump(int value15, int value14) {
    // 1 + 43 + 124 + 1 = 169 messages of three bytes, 507 bytes in all.
    QByteArray dump = bytes({0xBF, 126, 0});
    for (int cc = 0; cc <= 42; ++cc)
        dump += bytes({0xBF, cc, value15});
    for (int cc = 0; cc <= 123; ++cc)
        dump += bytes({0xBE, cc, value14});
    dump += bytes({0xBF, 126, 1});
    return dump;
}

} // namespace

class TestFakeDevice : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void recordsMessagesAndState();
    void answersReadWithDump_data();
    void answersReadWithDump();
    void answersLateOrNever();
    void factoryResetAndStore();
    void unplugReplugRename();
    void plugAtIndex();
};

// Qt Test runs this after each test function and data row, when the local devices and panels are
// gone. A client name still listed then means a port was left open.
void TestFakeDevice::cleanup() {
    QVERIFY(midistandin::waitUntilDrained(10000));
    QVERIFY(midistandin::liveClientNames().empty());
}

void TestFakeDevice::recordsMessagesAndState() {
    FakeDevice device;
    Panel panel(device);
    panel.send(bytes({0xBF, 0x01, 0x40}));
    panel.send(bytes({0xBE, 0x7B, 0x05, 0xBE, 0x00, 0x7F, 0xAA})); // two messages, one loose byte
    panel.send(bytes({0xBE, 0x7C, 0x05}));                         // outside the channel-14 table
    // Three packets hold four messages: the second packet carries two, and its trailing 0xAA is in
    // none of them.
    QVERIFY(device.waitForMessages(4));
    QCOMPARE(device.messages(),
             (QList<QByteArray>{bytes({0xBF, 0x01, 0x40}), bytes({0xBE, 0x7B, 0x05}),
                                bytes({0xBE, 0x00, 0x7F}), bytes({0xBE, 0x7C, 0x05})}));
    QCOMPARE(device.packetCount(), 3);
    for (const FakeDevice::Packet& packet : device.packets()) {
        QVERIFY(packet.onReceiveThread);
        QVERIFY(packet.thread != QThread::currentThread());
    }
    QCOMPARE(device.parameter(0xBF, 1), 0x40);
    QCOMPARE(device.parameter(0xBE, 123), 5);
    QCOMPARE(device.parameter(0xBE, 0), 127);
    // A controller outside its table reads as -1, though the message itself was recorded above.
    // Channel 14 ends at 123, channel 15 at 42.
    QCOMPARE(device.parameter(0xBE, 124), -1);
    QCOMPARE(device.parameter(0xBF, 43), -1);
    QCOMPARE(panel.received.size(), 0); // only a read request is answered
}

void TestFakeDevice::answersReadWithDump_data() {
    QTest::addColumn<int>("perPacket");
    QTest::addColumn<QByteArray>("junk");
    QTest::addColumn<int>("junkAt");
    QTest::addColumn<int>("packets");
    QTest::newRow("one packet") << 0 << QByteArray() << 0 << 1;
    // Sixteen full packets and one of nine messages make 17.
    QTest::newRow("packets of 10") << 10 << QByteArray() << 0 << 17; // 169 messages
    QTest::newRow("packets of 1") << 1 << QByteArray() << 0 << 169;
    QTest::newRow("junk after the begin marker") << 0 << bytes({0xF8, 0x00}) << 1 << 1;
    // Position 169 is behind the end marker, so the junk byte adds a 170th packet.
    QTest::newRow("junk as its own packet") << 1 << bytes({0x90}) << 169 << 170;
}

void TestFakeDevice::answersReadWithDump() {
    QFETCH(int, perPacket);
    QFETCH(QByteArray, junk);
    QFETCH(int, junkAt);
    QFETCH(int, packets);
    FakeDevice device;
    // The two channels get different values, so a dump that mixed them up would not compare equal.
    for (int cc = 0; cc <= 42; ++cc)
        device.setParameter(0xBF, cc, 9);
    for (int cc = 0; cc <= 123; ++cc)
        device.setParameter(0xBE, cc, 7);
    device.setMessagesPerPacket(perPacket);
    if (!junk.isEmpty())
        device.addJunk(junk, junkAt);
    Panel panel(device);
    panel.send(bytes({0xBF, 0x7E, 0x00}));
    QByteArray expected = expectedDump(9, 7);
    // junkAt counts messages, so position 1 is byte offset 3. Empty junk inserts nothing.
    expected.insert(qsizetype(junkAt) * 3, junk);
    // Waiting on the length spins the event loop until the packets are in; the content is compared
    // afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(panel.all().size(), expected.size(), 10000);
    QCOMPARE(panel.all(), expected);
    QCOMPARE(panel.received.size(), packets);
    if (junk.isEmpty())
        for (const QByteArray& packet : std::as_const(panel.received))
            QCOMPARE(packet.size() % 3, 0); // split only between whole messages
    QCOMPARE(device.readRequestCount(), 1);
}

void TestFakeDevice::answersLateOrNever() {
    FakeDevice device;
    Panel panel(device);
    device.setAnswering(false);
    panel.send(bytes({0xBF, 0x7E, 0x00}));
    QVERIFY(device.waitForMessages(1));
    // The request has been recorded, but an answer could still be on its way. Draining and then
    // running the event loop for 50 ms gives it time to show up.
    QVERIFY(midistandin::waitUntilDrained(10000));
    QTest::qWait(50);
    QCOMPARE(panel.received.size(), 0);
    QCOMPARE(device.readRequestCount(), 1);

    device.setAnswering(true);
    device.setAnswerDelay(200);
    QElapsedTimer timer;
    timer.start();
    panel.send(bytes({0xBF, 0x7E, 0x00}));
    QTRY_VERIFY_WITH_TIMEOUT(!panel.received.isEmpty(), 10000);
    QVERIFY(timer.elapsed() >= 190); // a lower bound only
    // The wait above ends at the first packet, so the whole dump must be there by then.
    QCOMPARE(panel.all(), expectedDump(0, 0));
}

void TestFakeDevice::factoryResetAndStore() {
    FakeDevice device;
    device.setFactoryParameter(0xBF, 5, 100);
    Panel panel(device);
    panel.send(bytes({0xBF, 0x05, 0x01}));
    panel.send(bytes({0xBE, 0x10, 0x02}));
    panel.send(bytes({0xBF, 0x7D, 0x00}));
    QVERIFY(device.waitForMessages(3));
    QCOMPARE(device.storeCount(), 1);
    QCOMPARE(device.parameter(0xBF, 5), 1);
    panel.send(bytes({0xBF, 0x7F, 0x00}));
    // The count runs from the device's creation: three earlier messages plus the reset.
    QVERIFY(device.waitForMessages(4));
    QCOMPARE(device.factoryResetCount(), 1);
    QCOMPARE(device.parameter(0xBF, 5), 100);
    // This controller was given no factory value, so the reset takes it back to 0.
    QCOMPARE(device.parameter(0xBE, 0x10), 0);
}

void TestFakeDevice::unplugReplugRename() {
    FakeDevice first("First MIDIOUT");
    FakeDevice device("ORV MIDIOUT");
    QCOMPARE(device.sourceName(), QStringLiteral("ORV MIDIIN"));
    QCOMPARE(device.outputLabel(), QStringLiteral("ORV MIDIOUT [1]"));
    QCOMPARE(QMidiIn::devices().value("1"), QStringLiteral("ORV MIDIIN"));

    // The device moves from index 1 to 0, and first takes index 1 when it returns.
    first.unplug(); // the endpoints after it shift down
    QVERIFY(!first.isPlugged());
    QCOMPARE(device.destinationIndex(), 0);
    QCOMPARE(QMidiOut::devices(), (QMap<QString, QString>{{"0", "ORV MIDIOUT"}}));
    QVERIFY(first.plug()); // back, at the end
    QCOMPARE(first.destinationIndex(), 1);
    QCOMPARE(first.sourceIndex(), 1);

    device.rename("Other MIDIOUT");
    QCOMPARE(QMidiOut::devices().value("0"), QStringLiteral("Other MIDIOUT"));
    QCOMPARE(QMidiIn::devices().value("0"), QStringLiteral("Other MIDIIN"));
    QCOMPARE(device.inputLabel(), QStringLiteral("Other MIDIIN [0]"));
}

void TestFakeDevice::plugAtIndex() {
    FakeDevice device("ORV MIDIOUT", "ORV MIDIIN");
    // Reaching output 3 and input 2 needs entries in front; fillers take the lower indices.
    QVERIFY(device.plugAt(3, 2));
    QCOMPARE(device.destinationIndex(), 3);
    QCOMPARE(device.sourceIndex(), 2);
    QCOMPARE(QMidiOut::devices().value("3"), QStringLiteral("ORV MIDIOUT"));
    QCOMPARE(QMidiOut::devices().value("0"), QStringLiteral("Filler MIDIOUT 0"));
    FakeDevice other("Other MIDIOUT");
    QVERIFY(!other.plugAt(0, 0)); // taken
    // Without the fillers the device slides from output 3 down to 0.
    device.removeFillers();
    QCOMPARE(device.destinationIndex(), 0);
}

// No widgets are used, so a QCoreApplication is enough; its event loop delivers the queued
// packets.
QTEST_GUILESS_MAIN(TestFakeDevice)
#include "tst_fakedevice.moc"
