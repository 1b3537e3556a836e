// The MIDI port classes over the stand-in: listing, connecting, sending one
// packet, and turning received packets into signals on the GUI thread.

#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/tracerecorder.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <CoreMIDI/CoreMIDI.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Receives midiMessageReceived on the GUI thread (queued: the receiver lives
// here, the signal comes from the receive thread).
class Receiver : public QObject {
public:
    // Passing this as the context object makes the lambda run in the receiver's thread, so nothing
    // is recorded until that thread handles events. The connection also ends when the receiver is
    // destroyed.
    explicit Receiver(QMidiIn* in) {
        QObject::connect(in, &QMidiIn::midiMessageReceived, this, [this](const QByteArray& m) {
            messages << m;
            threads << QThread::currentThread();
        });
    }
    // Both lists grow together in the lambda: entry i of threads is the thread that handled entry
    // i of messages.
    QList<QByteArray> messages;
    QList<QThread*> threads;
};

// std::find compares std::string with the C string by content, so the address of the literal does
// not matter.
bool containsName(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// No client or port of the port classes is left in the stand-in.
bool noPortObjectsLeft() {
    // Only the names checked below count. Objects under other names, such as a client a test
    // creates itself, may still be alive when this is called.
    const auto clients = midistandin::liveClientNames();
    const auto ports = midistandin::livePortNames();
    return !containsName(clients, "QMidi Client") && !containsName(clients, "QMidiClient") &&
           !containsName(ports, "QMidi Output Port") && !containsName(ports, "QMidiInPort");
}

} // namespace

// Counts the packets that reach this thread and keeps the last one.
struct PacketCounter {
    explicit PacketCounter(QMidiIn& in) {
        QObject::connect(&in, &QMidiIn::midiMessageReceived, &context, [this](const QByteArray& m) {
            ++handled;
            last = m;
        });
    }
    QObject context; // lives on this thread: deliveries are queued
    long handled = 0;
    QByteArray last;
};

// A thread that sends the same packet list from the fake device's source
// again and again, as fast as it can, until it is stopped (at the latest
// when it goes out of scope).
class Flood {
public:
    Flood(FakeDevice& device, const QList<QByteArray>& packets)
        : thread_([this, &device, packets] {
              while (!stop_) {
                  device.sendPacketList(packets);
                  sent_ += packets.size();
              }
          }) {}
    ~Flood() { stop(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // Packets sent so far.
    long sent() const { return sent_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::thread thread_;
};

class TestPorts : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void connectOutOfRange_data();
    void connectOutOfRange();
    void connectWhileOpen_data();
    void connectWhileOpen();
    void failedConnectWhileOpenLeavesClosed();
    void injectedCreateFailure_data();
    void injectedCreateFailure();
    void disconnectFailuresAreTracedAndClose();

    void keysAreOrderedAsText();
    void endpointWithoutNameIsMissing();
    void namesOfAnyLength_data();
    void namesOfAnyLength();

    void sysexFitsOnePacketOnly_data();
    void sysexFitsOnePacketOnly();
    void sendTraces_data();
    void sendTraces();
    void sendToVanishedDestination();
    void lastSendStatus();
    void endpointListed_data();
    void endpointListed();

    void packetsBecomeSignalsInOrder();
    void destroyWhileFlooded();
    void floodIsBoundedAndStaysResponsive();
    void directReceiverGetsEveryPacket_data();
    void directReceiverGetsEveryPacket();
    void bigPacketsWaitBoundedInBytes();
    void dropsWithNothingWaitingAreTracedWhileTheyLast();
    void packetsOverHalfTheBoundNeverLeaveTheInputDeaf_data();
    void packetsOverHalfTheBoundNeverLeaveTheInputDeaf();
    void dumpsWhileBusyAllArrive_data();
    void dumpsWhileBusyAllArrive();
};

// Qt Test calls this after each test function and each data row, when the locals of the test are
// already destroyed. A client name still listed here was therefore left behind by that test.
void TestPorts::cleanup() {
    // An injected failure that a test did not use up would otherwise hit a call in the next test.
    midistandin::clearInjectedFailures();
    QVERIFY(midistandin::waitUntilDrained(10000));
    QVERIFY(midistandin::liveClientNames().empty());
}

// Output and input report the same mistake with different texts, so the expected trace is part of
// each row.
void TestPorts::connectOutOfRange_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("negative");
    QTest::addColumn<QString>("trace");
    QTest::newRow("out -1") << false << true << "Error: Index out of range.";
    QTest::newRow("out n") << false << false << "Error: Index out of range.";
    QTest::newRow("in -1") << true << true << "Error: Unable to get MIDI input device.";
    QTest::newRow("in n") << true << false << "Error: Unable to get MIDI input device.";
}

void TestPorts::connectOutOfRange() {
    QFETCH(bool, input);
    QFETCH(bool, negative);
    QFETCH(QString, trace);
    FakeDevice device;
    // n is the number of endpoints and so one past the last valid index. With -1 it gives the two
    // nearest values outside 0 to n-1.
    const int n =
        static_cast<int>(input ? MIDIGetNumberOfSources() : MIDIGetNumberOfDestinations());
    const int index = negative ? -1 : n;
    TraceRecorder traces;
    QMidiOut out;
    QMidiIn in;
    const bool ok = input ? in.connect(index) : out.connect(index);
    QVERIFY(!ok);
    // Only one of the two objects was asked to connect. The other was never opened, so checking
    // both needs no branch on the direction.
    QVERIFY(!out.connected && !in.connected);
    QVERIFY(!out.handles && !in.handles);
    QVERIFY2(traces.contains(trace), qPrintable(traces.lines().join('\n')));
    if (!input) // the client and the port were made before the range test
        QVERIFY(
            traces.contains(QStringLiteral("Number of MIDI destinations available: %1").arg(n)));
    QVERIFY(noPortObjectsLeft());
}

void TestPorts::connectWhileOpen_data() {
    QTest::addColumn<bool>("input");
    QTest::newRow("output") << false;
    QTest::newRow("input") << true;
}

void TestPorts::connectWhileOpen() {
    QFETCH(bool, input);
    FakeDevice first("First MIDIOUT");
    FakeDevice second("Second MIDIOUT");
    const QByteArray cc = bytes({0xBF, 0x01, 0x40});
    if (input) {
        QMidiIn in;
        Receiver receiver(&in);
        QVERIFY(in.connect(first.sourceIndex()));
        // Connecting an open input replaces the old connection instead of adding a second source.
        // The list with exactly one port name below shows that the first port is gone.
        QVERIFY(in.connect(second.sourceIndex()));
        QVERIFY(in.connected);
        QCOMPARE(midistandin::livePortNames(), std::vector<std::string>{"QMidiInPort"});
        // This packet goes to the source that was replaced and must not arrive. It is sent before
        // the expected one, so a leftover connection would put it into the list too.
        QVERIFY(first.sendPacket(bytes({0xBF, 0x02, 0x01})));
        QVERIFY(second.sendPacket(cc));
        QTRY_COMPARE(receiver.messages.size(), 1);
        QVERIFY(midistandin::waitUntilDrained(10000));
        QCoreApplication::processEvents();
        QCOMPARE(receiver.messages, QList<QByteArray>{cc});
    } else {
        QMidiOut out;
        QVERIFY(out.connect(first.destinationIndex()));
        QVERIFY(out.connect(second.destinationIndex()));
        QVERIFY(out.connected);
        QCOMPARE(midistandin::livePortNames(), std::vector<std::string>{"QMidi Output Port"});
        TraceRecorder traces;
        // The kind only selects the sending path. The three bytes are a control change, not a
        // system exclusive message, and still have to arrive unchanged.
        out.sendMidiMessage("sysex", cc);
        QVERIFY(second.waitForMessages(1));
        // A count of zero for the first device means something only after all pending deliveries
        // are done.
        QVERIFY(midistandin::waitUntilDrained(10000));
        QCOMPARE(first.packetCount(), 0);
        QCOMPARE(second.messages(), QList<QByteArray>{cc});
    }
    QVERIFY(noPortObjectsLeft());
}

void TestPorts::failedConnectWhileOpenLeavesClosed() {
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    TraceRecorder traces;
    // The number of destinations is one past the last index, so this connect fails. The open
    // connection is closed all the same: a failed connect does not fall back to the previous
    // destination.
    QVERIFY(!out.connect(static_cast<int>(MIDIGetNumberOfDestinations())));
    QVERIFY(!out.connected);
    QVERIFY(!out.handles);
    QVERIFY(noPortObjectsLeft());
    out.sendMidiMessage("sysex", bytes({0xBF, 0x01, 0x40}));
    QVERIFY(traces.contains("no connect"));
}

void TestPorts::injectedCreateFailure_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("trace");
    using midistandin::Call;
    // The enum value travels through the table as an int and is cast back in the test. The number
    // at the end of each expected trace is the code the test injects, so the trace has to pass on
    // what the call returned.
    QTest::newRow("out client") << false << int(Call::ClientCreate)
                                << "Error: MIDIClientCreate failed with error code: -4242";
    QTest::newRow("out port") << false << int(Call::OutputPortCreate)
                              << "Error: MIDIOutputPortCreate failed with error code: -4242";
    QTest::newRow("in client") << true << int(Call::ClientCreate)
                               << "Error: MIDIClientCreate failed with error code: -4242";
    QTest::newRow("in port") << true << int(Call::InputPortCreate)
                             << "Error: MIDIInputPortCreate failed with error code: -4242";
    QTest::newRow("in connect source")
        << true << int(Call::PortConnectSource)
        << "Error: MIDIPortConnectSource failed with error code: -4242";
}

void TestPorts::injectedCreateFailure() {
    QFETCH(bool, input);
    QFETCH(int, call);
    QFETCH(QString, trace);
    FakeDevice device;
    QMidiOut out;
    QMidiIn in;
    Receiver receiver(&in);
    TraceRecorder traces;
    // The failure is armed only after the device exists, so nothing in the device's setup can use
    // it up. A late failure, such as the one at the connect source call, must also undo the client
    // and the port made before it.
    midistandin::failNextCall(static_cast<midistandin::Call>(call), -4242);
    const bool ok =
        input ? in.connect(device.sourceIndex()) : out.connect(device.destinationIndex());
    QVERIFY(!ok);
    QVERIFY(!out.connected && !in.connected);
    QVERIFY(!out.handles && !in.handles);
    QVERIFY2(traces.contains(trace), qPrintable(traces.lines().join('\n')));
    QVERIFY(!traces.contains("MIDI input device connected successfully."));
    QVERIFY(noPortObjectsLeft());
    // The failure was used up: the next connect works.
    QVERIFY(input ? in.connect(device.sourceIndex()) : out.connect(device.destinationIndex()));
}

void TestPorts::disconnectFailuresAreTracedAndClose() {
    FakeDevice device;
    QMidiIn in;
    {
        // The inner block ends this recorder before the next one starts, so the lines of the two
        // disconnects are not mixed.
        TraceRecorder traces;
        in.disconnect(); // closed: nothing at all
        QVERIFY(traces.lines().isEmpty());
    }
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;
    // An error from the system does not stop the closing: the code is traced, and afterwards the
    // handles, the port and the client are gone as after a normal disconnect.
    midistandin::failNextCall(midistandin::Call::PortDisconnectSource, -7);
    in.disconnect();
    QVERIFY(!in.connected);
    QVERIFY(!in.handles);
    // The literal ends with a blank and the stream adds its own.
    QVERIFY2(traces.contains("Error disconnecting MIDI port source:  -7"),
             qPrintable(traces.lines().join('\n')));
    QVERIFY(noPortObjectsLeft());
}

void TestPorts::keysAreOrderedAsText() {
    FakeDevice device;
    // Unplugging first lets the eleven fillers take the indexes 0 to 10, so the device gets 11
    // when it is plugged in again.
    device.unplug();
    device.addFillers(11, 11);
    QVERIFY(device.plug()); // index 11 in both lists
    QCOMPARE(MIDIGetNumberOfDestinations(), ItemCount(12));
    // The keys are strings and compare character by character: "10" and "11" come before "2"
    // because '1' is less than '2'. Code that shows the devices in numeric order has to convert
    // the keys first.
    const QStringList expected = {"0", "1", "10", "11", "2", "3", "4", "5", "6", "7", "8", "9"};
    const auto outputs = QMidiOut::devices();
    const auto inputs = QMidiIn::devices();
    QCOMPARE(outputs.keys(), expected);
    QCOMPARE(inputs.keys(), expected);
    QCOMPARE(outputs.value("11"), device.destinationName());
    QCOMPARE(inputs.value("11"), device.sourceName());
    QCOMPARE(outputs.value("10"), QStringLiteral("Filler MIDIOUT 10"));
}

void TestPorts::endpointWithoutNameIsMissing() {
    // The order of creation sets the indexes: this device gets 0, the nameless endpoints get 1 and
    // the device made last gets 2.
    FakeDevice before("Before MIDIOUT");
    MIDIClientRef client = 0;
    QCOMPARE(MIDIClientCreate(CFSTR("nameless"), nullptr, nullptr, &client), noErr);
    MIDIEndpointRef source = 0;
    QCOMPARE(MIDISourceCreate(client, nullptr, &source), noErr);
    MIDIEndpointRef destination = 0;
    QCOMPARE(
        MIDIDestinationCreate(
            client, nullptr, [](const MIDIPacketList*, void*, void*) {}, nullptr, &destination),
        noErr);
    FakeDevice after("After MIDIOUT");
    // The nameless endpoint is left out but keeps its place, so the next key is "2" and not "1". A
    // key therefore remains the system index that connect() expects.
    QCOMPARE(QMidiIn::devices().keys(), (QStringList{"0", "2"}));
    QCOMPARE(QMidiOut::devices().keys(), (QStringList{"0", "2"}));
    QCOMPARE(QMidiIn::devices().value("2"), QStringLiteral("After MIDIIN"));
    // cleanup() wants no client left at all, so the one made by hand here has to be disposed by
    // hand.
    MIDIClientDispose(client);
}

void TestPorts::namesOfAnyLength_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "ORV MIDIOUT";
    QTest::newRow("chinese") << QString::fromUtf8("声卡 MIDIOUT");
    // With a terminating zero, 255 one-byte characters fill exactly 256 bytes, and the next row
    // needs one more. The last row has only 100 characters but 300 bytes, so a limit counted in
    // characters would not reveal a cut name.
    QTest::newRow("255 bytes") << QString(255, 'x');
    QTest::newRow("256 bytes") << QString(256, 'x');
    QTest::newRow("300 bytes, multibyte") << QString(100, QChar(0x58F0)); // 3 bytes each
}

void TestPorts::namesOfAnyLength() {
    QFETCH(QString, name);
    // The same name is given to both directions, so one expected value serves both lists.
    FakeDevice device(name, name);
    QCOMPARE(QMidiOut::devices().value(QString::number(device.destinationIndex())), name);
    QCOMPARE(QMidiIn::devices().value(QString::number(device.sourceIndex())), name);
}

void TestPorts::sysexFitsOnePacketOnly_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("sent");
    // 272 bytes: 4 of list header and 10 of packet header leave 258 data bytes.
    QTest::newRow("258 bytes") << 258 << true;
    // One byte more than fits. The message is refused as a whole, neither cut nor split over
    // several packets.
    QTest::newRow("259 bytes") << 259 << false;
}

void TestPorts::sysexFitsOnePacketOnly() {
    QFETCH(int, size);
    QFETCH(bool, sent);
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    QByteArray data(size, '\0');
    // The values count from 0 to 127 and start again, for example byte 130 holds 2. A lost byte
    // thus shows in the comparison. The data has no F0 or F7 around it, and sendSysEx() neither
    // needs nor adds them.
    for (int i = 0; i < size; ++i)
        data[i] = static_cast<char>(i & 0x7F);
    TraceRecorder traces;
    out.sendSysEx(data);
    // The wait is also needed for the row that sends nothing, since an empty packet list could
    // otherwise just mean that it was read too early.
    QVERIFY(midistandin::waitUntilDrained(10000));
    const auto packets = device.packets();
    if (sent) {
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets[0].bytes, data);
        QVERIFY(traces.contains(QStringLiteral("Length: %1").arg(size)));
        QVERIFY(traces.contains("SysEx message sent successfully."));
    } else {
        QVERIFY(packets.isEmpty());
        QVERIFY(traces.contains("Failed to add packet to MIDIPacketList"));
        // The content is listed only after the packet was added, so this header must be missing
        // when adding fails.
        QVERIFY(!traces.contains("MIDIPacketList content:"));
    }
}

void TestPorts::sendTraces_data() {
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected"); // lines that must appear, in order
    QTest::addColumn<int>("packets");
    // The bytes appear twice, first from the message and then from the finished packet list. The
    // inner quotation marks belong to the traced text.
    QTest::newRow("sysex BF 01 40") << true << "sysex" << bytes({0xBF, 0x01, 0x40})
                                    << QStringList{"MIDI Message in Hex: \"BF 01 40\"",
                                                   "Sending SysEx message:",
                                                   "\"BF\"",
                                                   "\"01\"",
                                                   "\"40\"",
                                                   "MIDIPacketList content:",
                                                   "Time: 0",
                                                   "Length: 3",
                                                   "Data:",
                                                   "\"BF\"",
                                                   "\"01\"",
                                                   "\"40\"",
                                                   "SysEx message sent successfully."}
                                    << 1;
    // Rows that send a packet may name only some of the lines, as here, where "01" and "40" are
    // left out. Rows without a packet must name all of them.
    QTest::newRow("short BF 01 40") << true << "short" << bytes({0xBF, 0x01, 0x40})
                                    << QStringList{"shortMsg: \"BF0140\"",
                                                   "Sending short MIDI message:",
                                                   "\"BF\"",
                                                   "MIDIPacketList content:",
                                                   "Length: 3",
                                                   "Short MIDI message sent successfully."}
                                    << 1;
    // The kind is compared with regard to case, so upper case is an unknown kind. The wording of
    // the trace is matched exactly as it stands.
    QTest::newRow("SYSEX") << true << "SYSEX" << bytes({0xBF, 0x01, 0x40})
                           << QStringList{"no know message \"SYSEX\""} << 0;
    QTest::newRow("short 2 bytes")
        << true << "short" << bytes({0xBF, 0x01})
        << QStringList{"Invalid short message size, must be 3 bytes"} << 0;
    QTest::newRow("short 4 bytes")
        << true << "short" << bytes({0xBF, 0x01, 0x40, 0x00})
        << QStringList{"Invalid short message size, must be 3 bytes"} << 0;
    // The hex line comes before the test for empty data, so this row expects both lines.
    QTest::newRow("sysex empty") << true << "sysex" << QByteArray()
                                 << QStringList{"MIDI Message in Hex: \"\"", "Data is empty"} << 0;
    // The connection is tested before anything else is traced, which is why not even the hex line
    // appears.
    QTest::newRow("closed") << false << "sysex" << bytes({0xBF, 0x01, 0x40})
                            << QStringList{"no connect"} << 0;
}

void TestPorts::sendTraces() {
    QFETCH(bool, open);
    QFETCH(QString, kind);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    QFETCH(int, packets);
    FakeDevice device;
    QMidiOut out;
    if (open)
        QVERIFY(out.connect(device.destinationIndex()));
    // Recording starts after connect(), whose own traces would break the exact comparison of the
    // rows without a packet.
    TraceRecorder traces;
    out.sendMidiMessage(kind, payload);
    QVERIFY(midistandin::waitUntilDrained(10000));
    const QStringList lines = traces.lines();
    if (!open || packets == 0)
        QCOMPARE(lines, expected); // nothing more than these
    // Each search starts behind the previous hit. If the first "BF" is found at 2, the next search
    // begins at 3, so the second "BF" in the expected lines needs a line of its own. Other lines
    // may stand between the hits.
    int from = 0;
    for (const QString& line : expected) {
        const int at = static_cast<int>(lines.indexOf(line, from));
        QVERIFY2(at >= 0, qPrintable(line + " missing in:\n" + lines.join('\n')));
        from = at + 1;
    }
    // Even the refusals are plain debug output in the default category. A warning or a category of
    // its own would change what users of these traces see.
    for (const TraceRecorder::Entry& entry : traces.entries()) {
        QCOMPARE(entry.type, QtDebugMsg);
        QCOMPARE(entry.category, QStringLiteral("default"));
    }
    QCOMPARE(device.packetCount(), packets);
    if (packets)
        QCOMPARE(device.packets().first().bytes, payload);
}

void TestPorts::sendToVanishedDestination() {
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    device.unplug();
    TraceRecorder traces;
    // The stored reference is stale now, and only the attempt to send reveals it. The check below
    // accepts any negative code, since its text ends at the minus sign.
    out.sendSysEx(bytes({0xBF, 0x01, 0x40}));
    QVERIFY(out.connected); // the port object does not watch its destination
    const QStringList lines = traces.lines();
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString& l) {
        return l.startsWith("Error: Failed to send SysEx message. Error code: -");
    }));
}

// The status of the last send that reached the system, for a caller that
// must tell a lost destination from a delivered message.
void TestPorts::lastSendStatus() {
    FakeDevice device;
    QMidiOut out;
    QCOMPARE(out.lastSendStatus(), 0);
    QVERIFY(out.connect(device.destinationIndex()));
    const QByteArray message = bytes({0xBF, 0x01, 0x40});
    TraceRecorder traces;
    out.sendMidiMessage("sysex", QVariant(message));
    QCOMPARE(out.lastSendStatus(), 0);

    device.unplug();
    out.sendMidiMessage("sysex", QVariant(message));
    QCOMPARE(out.lastSendStatus(), int(kMIDIObjectNotFound));
    // A send dropped before it reached the system says nothing about the
    // destination.
    out.sendSysEx(QByteArray());
    QCOMPARE(out.lastSendStatus(), 0);
    out.sendMidiMessage("short", QVariant(message));
    QCOMPARE(out.lastSendStatus(), int(kMIDIObjectNotFound));
    out.sendMidiMessage("SYSEX", QVariant(message));
    QCOMPARE(out.lastSendStatus(), 0);
    out.sendMsg(message);
    QCOMPARE(out.lastSendStatus(), int(kMIDIObjectNotFound));
    out.disconnect();
    out.sendMidiMessage("sysex", QVariant(message));
    QCOMPARE(out.lastSendStatus(), 0);
    QVERIFY(traces.contains("no connect"));

    // Delivered again once a destination is there.
    QVERIFY(device.plug());
    QVERIFY(out.connect(device.destinationIndex()));
    out.sendSysEx(message);
    QCOMPARE(out.lastSendStatus(), 0);
    QVERIFY(device.waitForMessages(1));
}

void TestPorts::endpointListed_data() {
    QTest::addColumn<bool>("input");
    QTest::newRow("output") << false;
    QTest::newRow("input") << true;
}

void TestPorts::endpointListed() {
    QFETCH(bool, input);
    // This device is made first so that it stands before the tested one and its removal moves the
    // tested one down.
    FakeDevice other("Other MIDIOUT");
    FakeDevice device;
    QMidiOut out;
    QMidiIn in;
    auto listed = [&] { return input ? in.endpointListed() : out.endpointListed(); };
    // The index is read again at each call, because unplugging changes it between the first and
    // the last connect.
    auto connect = [&] {
        return input ? in.connect(device.sourceIndex()) : out.connect(device.destinationIndex());
    };
    QVERIFY(!listed()); // closed
    QVERIFY(connect());
    QVERIFY(listed());
    // Another endpoint going away shifts the device's index, not its reference.
    other.unplug();
    QVERIFY(listed());
    // Replugged: the same name at the same index, but a new endpoint.
    device.unplug();
    QVERIFY(!listed());
    QVERIFY(device.plug());
    // Confirms that the device is back at the index it had before the replug, so index and name
    // could not tell the two endpoints apart.
    QCOMPARE(device.destinationIndex(), 0);
    QVERIFY(!listed());
    QVERIFY(input ? in.connected : out.connected); // the query closes nothing
    // Connecting again, while still open, replaces the stale reference with the new endpoint.
    QVERIFY(connect());
    QVERIFY(listed());
}

void TestPorts::packetsBecomeSignalsInOrder() {
    FakeDevice device;
    QMidiIn in;
    Receiver receiver(&in);
    QVERIFY(in.connect(device.sourceIndex()));
    // One packet gives one signal with its bytes as they came: two control changes in one packet
    // are not split, an empty packet still gives a signal, and the F8 behind the F7 stays with its
    // packet.
    const QList<QByteArray> sent = {bytes({0xBF, 0x01, 0x40}),
                                    bytes({0xBE, 0x02, 0x05, 0xBE, 0x03, 0x06}), QByteArray(),
                                    bytes({0xF0, 0x01, 0xF7, 0xF8})};
    QVERIFY(device.sendPacketList(sent)); // one list, four packets
    // The macro handles events while it waits. Without that the queued signals would never reach
    // the receiver.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.messages.size(), 4, 10000);
    QCOMPARE(receiver.messages, sent);
    QVERIFY(receiver.messages[2].isEmpty());
    for (QThread* thread : std::as_const(receiver.threads))
        QCOMPARE(thread, QThread::currentThread());
}

void TestPorts::destroyWhileFlooded() {
    FakeDevice device;
    const QByteArray cc = bytes({0xBF, 0x01, 0x40, 0xBE, 0x02, 0x03});
    Flood flood(device, {cc, cc, cc});
    for (int round = 0; round < 20; ++round) {
        auto in = std::make_unique<QMidiIn>();
        Receiver receiver(in.get());
        QVERIFY(in->connect(device.sourceIndex()));
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.messages.isEmpty(), 10000);
        in.reset(); // while packets keep arriving
        QCoreApplication::processEvents();
    }
    flood.stop();
    QVERIFY(noPortObjectsLeft());
}

// A source that sends faster than the receiving thread handles packets: what
// waits stays bounded, the thread keeps handling its other events, the drops
// are traced once per burst, and input after the flood arrives.
void TestPorts::floodIsBoundedAndStaysResponsive() {
    FakeDevice device;
    QMidiIn in;
    PacketCounter packets(in);
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    const QByteArray cc = bytes({0xBF, 0x01, 0x40});
    Flood flood(device, {cc, cc, cc, cc});

    // The receiving thread is busy elsewhere: the backlog fills to its limit
    // and stays there while the flood goes on.
    QElapsedTimer clock;
    clock.start();
    while (in.waitingPackets() < QMidiIn::kMaxWaitingPackets && clock.elapsed() < 20000)
        QThread::msleep(5);
    QCOMPARE(in.waitingPackets(), QMidiIn::kMaxWaitingPackets);
    const long sentWhenFull = flood.sent();
    while (flood.sent() < sentWhenFull + 4 * QMidiIn::kMaxWaitingPackets && clock.elapsed() < 20000)
        QThread::msleep(5); // without handling events
    QCOMPARE(in.waitingPackets(), QMidiIn::kMaxWaitingPackets);

    // Handling events again while the flood goes on: an event posted now is
    // packets.handled within a second, every time.
    int maxWaiting = 0;
    QElapsedTimer flooding;
    flooding.start();
    for (int round = 0; round < 10 || flooding.elapsed() < 2000; ++round) {
        bool done = false;
        QMetaObject::invokeMethod(
            &packets.context, [&done] { done = true; }, Qt::QueuedConnection);
        QElapsedTimer latency;
        latency.start();
        while (!done && latency.elapsed() < 5000) {
            maxWaiting = qMax(maxWaiting, in.waitingPackets());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QVERIFY(done);
        QVERIFY2(latency.elapsed() < 1000, qPrintable(QString::number(latency.elapsed())));
    }
    QVERIFY(maxWaiting <= QMidiIn::kMaxWaitingPackets);
    QVERIFY(packets.handled >= QMidiIn::kMaxWaitingPackets);

    flood.stop();
    QVERIFY(midistandin::waitUntilDrained(20000));
    QTRY_COMPARE_WITH_TIMEOUT(in.waitingPackets(), 0, 20000);

    // Every burst of drops left one line with its count; together they
    // account for what the flood sent and nobody packets.handled.
    long droppedTotal = 0;
    const QStringList warnings = traces.lines(QtWarningMsg);
    QVERIFY(!warnings.isEmpty());
    const QRegularExpression line("^MIDI input overloaded: dropped (\\d+) packets$");
    for (const QString& warning : warnings) {
        const QRegularExpressionMatch match = line.match(warning);
        QVERIFY2(match.hasMatch(), qPrintable(warning));
        QVERIFY(match.captured(1).toLong() > 0);
        droppedTotal += match.captured(1).toLong();
    }
    QVERIFY(droppedTotal > 0);
    QVERIFY(droppedTotal <= flood.sent() - packets.handled);

    // Input after the flood arrives.
    const QByteArray after = bytes({0xBE, 0x05, 0x06});
    QVERIFY(device.sendPacket(after));
    QTRY_COMPARE_WITH_TIMEOUT(packets.last, after, 10000);
}

void TestPorts::directReceiverGetsEveryPacket_data() {
    QTest::addColumn<bool>("withContext");
    QTest::newRow("direct connection to an object on this thread") << true;
    QTest::newRow("functor without a context object") << false;
}

// A receiver connected directly runs on the receive thread, so nothing waits
// for it: it gets every packet while this object's thread does not handle
// events, and nothing is counted as waiting or dropped.
void TestPorts::directReceiverGetsEveryPacket() {
    QFETCH(bool, withContext);
    FakeDevice device;
    QMidiIn in;
    auto numbered = [](int i) { return bytes({0xBF, (i >> 7) & 0x7F, i & 0x7F}); };
    std::atomic<int> got{0};
    std::atomic<int> outOfOrder{0};
    std::atomic<int> onOtherThread{0};
    auto check = [&](const QByteArray& m) {
        if (m != numbered(got.load()))
            ++outOfOrder;
        if (!midistandin::onReceiveThread())
            ++onOtherThread;
        ++got;
    };
    QObject receiver;
    if (withContext)
        QObject::connect(&in, &QMidiIn::midiMessageReceived, &receiver, check,
                         Qt::DirectConnection);
    else
        QObject::connect(&in, &QMidiIn::midiMessageReceived, check);
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    const int count = 10000;
    for (int i = 0; i < count; i += 4)
        QVERIFY(device.sendPacketList(
            {numbered(i), numbered(i + 1), numbered(i + 2), numbered(i + 3)}));
    QVERIFY(midistandin::waitUntilDrained(20000)); // without handling events here
    QCOMPARE(got.load(), count);
    QCOMPARE(outOfOrder.load(), 0);
    QCOMPARE(onOtherThread.load(), 0);
    QCOMPARE(in.waitingPackets(), 0);
    QCOMPARE(in.waitingBytes(), 0);
    QVERIFY(traces.lines(QtWarningMsg).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(got.load(), count);
}

// A flood of big packets: what waits for this thread stays within the byte
// bound, an event posted meanwhile is handled after no more than that many
// bytes of packets, a packet larger than the bound never gets through, and
// the trace lines account for every packet that was not delivered.
void TestPorts::bigPacketsWaitBoundedInBytes() {
    FakeDevice device;
    QMidiIn in;
    std::atomic<long> handledBytes{0};
    long handled = 0;
    int largest = 0;
    QByteArray last;
    QObject receiver;
    QObject::connect(&in, &QMidiIn::midiMessageReceived, &receiver, [&](const QByteArray& m) {
        ++handled;
        handledBytes += m.size();
        largest = qMax(largest, int(m.size()));
        last = m;
    });
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    auto messages = [](int count) {
        QByteArray packet;
        for (int i = 0; i < count; ++i)
            packet += bytes({0xBF, 0x01, 0x40});
        return packet;
    };
    // Five fit at once; two never fit; one fits when nothing else waits.
    const QByteArray small = messages(100);
    const QList<QByteArray> packets = {
        small, small,          small,           small,
        small, messages(1000), messages(20000), messages(QMidiIn::kMaxWaitingBytes / 3)};
    Flood flood(device, packets);

    // This thread busy elsewhere: the bytes waiting come close to the bound,
    // never beyond it.
    QElapsedTimer clock;
    clock.start();
    while (in.waitingBytes() <= QMidiIn::kMaxWaitingBytes - 300 && clock.elapsed() < 20000)
        QThread::msleep(5);
    QVERIFY(in.waitingBytes() > QMidiIn::kMaxWaitingBytes - 300);
    for (int i = 0; i < 50; ++i) {
        QVERIFY(in.waitingBytes() <= QMidiIn::kMaxWaitingBytes);
        QVERIFY(in.waitingPackets() <= QMidiIn::kMaxWaitingPackets);
        QThread::msleep(2);
    }

    // Handling events again while the flood goes on: every event posted now
    // comes after no more than the bound's bytes of packets.
    long bytesBeforeEvent = 0;
    for (int round = 0; round < 20; ++round) {
        bool done = false;
        long handledAtPost = 0;
        auto post = [&] {
            handledAtPost = handledBytes;
            QMetaObject::invokeMethod(
                &receiver,
                [&] {
                    done = true;
                    bytesBeforeEvent = qMax(bytesBeforeEvent, handledBytes - handledAtPost);
                },
                Qt::QueuedConnection);
        };
        post();
        while (!done && clock.elapsed() < 60000) {
            QVERIFY(in.waitingBytes() <= QMidiIn::kMaxWaitingBytes);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        QVERIFY(done);
    }
    QVERIFY(bytesBeforeEvent <= QMidiIn::kMaxWaitingBytes);
    QVERIFY(handled > 0);

    flood.stop();
    QVERIFY(midistandin::waitUntilDrained(20000));
    QTRY_COMPARE_WITH_TIMEOUT(in.waitingBytes(), 0, 20000);
    QCOMPARE(in.waitingPackets(), 0);

    // Input after the flood arrives; alone, with nothing waiting, a packet
    // larger than the bound is dropped all the same.
    const QByteArray after = bytes({0xBE, 0x05, 0x06});
    QVERIFY(device.sendPacket(after));
    QTRY_COMPARE_WITH_TIMEOUT(last, after, 10000);
    const QByteArray tooLarge = messages(QMidiIn::kMaxWaitingBytes / 3) + bytes({0xF8});
    QVERIFY(device.sendPacket(tooLarge));
    const QByteArray afterThat = bytes({0xBE, 0x05, 0x07});
    QVERIFY(device.sendPacket(afterThat));
    QTRY_COMPARE_WITH_TIMEOUT(last, afterThat, 10000);
    QVERIFY(largest <= QMidiIn::kMaxWaitingBytes);
    QVERIFY(largest >= 300);

    // Every drop has been traced: the lines' counts add up to what was sent
    // and not handled, and the lone packet has a line of its own.
    const QStringList warnings = traces.lines(QtWarningMsg);
    QVERIFY(!warnings.isEmpty());
    QCOMPARE(warnings.last(), QStringLiteral("MIDI input overloaded: dropped 1 packets"));
    long droppedTotal = 0;
    const QRegularExpression line("^MIDI input overloaded: dropped (\\d+) packets$");
    for (const QString& warning : warnings) {
        const QRegularExpressionMatch match = line.match(warning);
        QVERIFY2(match.hasMatch(), qPrintable(warning));
        QVERIFY(match.captured(1).toLong() > 0);
        droppedTotal += match.captured(1).toLong();
    }
    QCOMPARE(droppedTotal, flood.sent() + 3 - handled);
    QVERIFY(droppedTotal >= flood.sent() / 4); // at least the two that never fit
}

// A source of packets that never fit: nothing ever waits, so no backlog ends
// the burst. Its drops are traced while it lasts, about once a second (not
// once a packet), and the lines account for every packet.
void TestPorts::dropsWithNothingWaitingAreTracedWhileTheyLast() {
    FakeDevice device;
    QMidiIn in;
    PacketCounter packets(in);
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    const QByteArray tooLarge(QMidiIn::kMaxWaitingBytes + 1, char(0xF8));
    Flood flood(device, {tooLarge, tooLarge});
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(traces.lines(QtWarningMsg).size() >= 2, 30000);
    flood.stop();
    QVERIFY(midistandin::waitUntilDrained(20000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(in.waitingPackets(), 0);
    QCOMPARE(packets.handled, 0L);
    QVERIFY(flood.sent() > 1000);
    // At most one line for each second the flood lasted, and one more.
    QVERIFY2(traces.lines(QtWarningMsg).size() <= elapsed / 1000 + 1,
             qPrintable(QString::number(traces.lines(QtWarningMsg).size())));

    const QByteArray after = bytes({0xBE, 0x05, 0x06});
    QVERIFY(device.sendPacket(after));
    QTRY_COMPARE_WITH_TIMEOUT(packets.last, after, 10000);
    long droppedTotal = 0;
    const QRegularExpression line("^MIDI input overloaded: dropped (\\d+) packets$");
    for (const QString& warning : traces.lines(QtWarningMsg)) {
        const QRegularExpressionMatch match = line.match(warning);
        QVERIFY2(match.hasMatch(), qPrintable(warning));
        QVERIFY(match.captured(1).toLong() > 0);
        droppedTotal += match.captured(1).toLong();
    }
    QCOMPARE(droppedTotal, flood.sent());
}

void TestPorts::packetsOverHalfTheBoundNeverLeaveTheInputDeaf_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("just over half the bound") << QMidiIn::kMaxWaitingBytes / 2 + 1;
    QTest::newRow("1,000 bytes") << 1000;
    QTest::newRow("the bound itself") << int(QMidiIn::kMaxWaitingBytes);
}

// Packets of which only one fits at a time, sent as fast as the source can
// while this thread handles them: each one handled ends the overload that
// the next began, also when it is handled at the very moment the next is
// found not to fit. The input keeps delivering until the flood ends, and
// the first packet after it arrives; every packet not delivered is traced.
void TestPorts::packetsOverHalfTheBoundNeverLeaveTheInputDeaf() {
    QFETCH(int, size);
    FakeDevice device;
    QMidiIn in;
    PacketCounter packets(in);
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    const QByteArray big(size, char(0xF8));
    long sentTotal = 0;
    for (int round = 0; round < 5; ++round) {
        Flood flood(device, {big, big});
        // After a while of flooding, packets still come while it goes on.
        QElapsedTimer flooding;
        flooding.start();
        while (flooding.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const long handledThen = packets.handled;
        flooding.restart();
        while (packets.handled == handledThen && flooding.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY2(packets.handled > handledThen,
                 qPrintable(QStringLiteral("round %1: none packets.handled after the first %2")
                                .arg(round)
                                .arg(handledThen)));
        flood.stop();
        sentTotal += flood.sent();
        QVERIFY(midistandin::waitUntilDrained(20000));
        QTRY_COMPARE_WITH_TIMEOUT(in.waitingPackets(), 0, 20000);
        QCOMPARE(in.waitingBytes(), 0);

        const QByteArray after = bytes({0xBE, 0x05, quint8(round)});
        QVERIFY(device.sendPacket(after));
        ++sentTotal;
        QTRY_COMPARE_WITH_TIMEOUT(packets.last, after, 10000);
    }

    long droppedTotal = 0;
    const QRegularExpression line("^MIDI input overloaded: dropped (\\d+) packets$");
    for (const QString& warning : traces.lines(QtWarningMsg)) {
        const QRegularExpressionMatch match = line.match(warning);
        QVERIFY2(match.hasMatch(), qPrintable(warning));
        droppedTotal += match.captured(1).toLong();
    }
    QVERIFY(droppedTotal > 0);
    QCOMPARE(droppedTotal, sentTotal - packets.handled);
}

void TestPorts::dumpsWhileBusyAllArrive_data() {
    QTest::addColumn<int>("messagesPerPacket");
    QTest::newRow("one packet a message") << 1;
    QTest::newRow("sixteen messages a packet") << 16;
    QTest::newRow("the dump in one packet") << 0;
}

// The device's configuration dump, three times over while this thread does
// not handle events (the Read button pressed again and again during a slow
// moment): all of it waits and arrives, nothing is dropped.
void TestPorts::dumpsWhileBusyAllArrive() {
    QFETCH(int, messagesPerPacket);
    FakeDevice device;
    device.setMessagesPerPacket(messagesPerPacket);
    QMidiIn in;
    Receiver receiver(&in);
    QVERIFY(in.connect(device.sourceIndex()));
    TraceRecorder traces;

    const QList<QByteArray> dump = device.dumpPackets();
    QByteArray dumpBytes;
    for (const QByteArray& packet : dump)
        dumpBytes += packet;
    QCOMPARE(dumpBytes.size(), 169 * 3);
    const int times = 3;
    for (int i = 0; i < times; ++i)
        QVERIFY(device.sendDump());
    QVERIFY(midistandin::waitUntilDrained(20000));
    QCOMPARE(in.waitingBytes(), times * int(dumpBytes.size()));
    QCOMPARE(in.waitingPackets(), times * int(dump.size()));

    QTRY_COMPARE_WITH_TIMEOUT(receiver.messages.size(), times * dump.size(), 10000);
    QByteArray arrived;
    for (const QByteArray& packet : std::as_const(receiver.messages))
        arrived += packet;
    QCOMPARE(arrived, dumpBytes.repeated(times));
    QTRY_COMPARE_WITH_TIMEOUT(in.waitingBytes(), 0, 10000);
    QVERIFY(traces.lines(QtWarningMsg).isEmpty());
}

// Creates a QCoreApplication, which the queued signals need, without requiring a display.
QTEST_GUILESS_MAIN(TestPorts)
#include "tst_ports.moc"
