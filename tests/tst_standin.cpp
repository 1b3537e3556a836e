// The MIDI stand-in itself: references, endpoint lists, properties, packet
// lists, strings, and delivery on the receive thread.

#include "platform/midistandin_testing.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreMIDI/CoreMIDI.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// For endpoints that need a read procedure but whose packets play no part in the test.
void noRead(const MIDIPacketList*, void*, void*) {}

std::string nameOf(MIDIObjectRef obj, CFStringRef property) {
    CFStringRef str = nullptr;
    if (MIDIObjectGetStringProperty(obj, property, &str) != noErr)
        return "<none>";
    // The terminating zero takes one place, so names of up to 63 UTF-8 bytes fit.
    char buffer[64];
    const bool ok = CFStringGetCString(str, buffer, sizeof buffer, kCFStringEncodingUTF8);
    // The string returned by the property call belongs to the caller. It is released after the
    // conversion whether or not that worked.
    CFRelease(str);
    return ok ? buffer : "<too long>";
}

// One packet holding these bytes, in a list of its own.
struct OnePacket {
    // The 64-byte buffer holds 4 bytes of list header and 10 of packet header, which leaves 50 for
    // data. The result of the add is not looked at, so longer data would leave the list without a
    // packet.
    explicit OnePacket(std::vector<Byte> data) {
        MIDIPacket* packet = MIDIPacketListInit(list());
        MIDIPacketListAdd(list(), sizeof buffer, packet, 0, data.size(), data.data());
    }
    // The pointer leads into this object, so it is valid only while the object lives and stays in
    // place.
    MIDIPacketList* list() { return reinterpret_cast<MIDIPacketList*>(buffer); }
    alignas(8) Byte buffer[64] = {};
};

// What a read procedure saw.
struct Log {
    // The mutex guards the two vectors. The atomics below are read without it, so a test can watch
    // the progress of a running callback.
    std::mutex mutex;
    std::vector<Byte> firstBytes;
    std::vector<std::thread::id> threads;
    std::atomic<int> calls{0};
    // Neither this flag nor finished is ever reset, so one Log can show the start and end of a
    // first callback only.
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    // A plain int, so it must be set before the first packet is sent; after that the receive
    // thread reads it.
    int sleepMs = 0;

    static void read(const MIDIPacketList* list, void* refCon, void*) {
        auto* log = static_cast<Log*>(refCon);
        log->inside = true;
        {
            std::lock_guard<std::mutex> lock(log->mutex);
            // Reads only the first byte of the first packet, so a test must not send an empty list
            // or an empty packet here.
            log->firstBytes.push_back(list->packet[0].data[0]);
            log->threads.push_back(std::this_thread::get_id());
        }
        // The sleep comes after the lock is released, so a slow callback does not keep a test from
        // reading the vectors.
        if (log->sleepMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(log->sleepMs));
        // The count goes up before finished is set, so a test that sees the flag also sees this
        // call counted.
        ++log->calls;
        log->finished = true;
    }
};

bool waitUntil(const std::atomic<bool>& flag) {
    // Checks the flag repeatedly while handling Qt events and gives up with false after ten
    // seconds, so a lost callback fails a test instead of hanging it.
    return QTest::qWaitFor([&] { return flag.load(); }, 10000);
}

} // namespace

class TestStandIn : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void referencesAreNeverReused();
    void indicesShiftAndOutsideGivesZero();
    void namesAndDisplayNames();
    void packetListLimits_data();
    void packetListLimits();
    void stringsConvertAndFit();
    void deliveryIsOnReceiveThreadInOrder();
    void fastSenderIsHeldBack();
    void disposeWaitsForRunningCallback_data();
    void disposeWaitsForRunningCallback();
    void readCallbackMayAnswerAndDispose();
    void injectedFailureIsUsedOnce();
    void exitWithOpenPortWhileFlooded();
};

void TestStandIn::cleanup() {
    // A failure injected but not used would hit the next test's call, so it is removed first. A
    // test that stopped at a failed check also leaves its client behind, and the last line here
    // reports that too.
    midistandin::clearInjectedFailures();
    QVERIFY(midistandin::waitUntilDrained(10000));
    QVERIFY(midistandin::liveClientNames().empty());
}

void TestStandIn::referencesAreNeverReused() {
    // Kept across the rounds, so a new reference is compared with those of clients already
    // disposed of as well as with the live ones.
    std::vector<MIDIObjectRef> seen;
    for (int i = 0; i < 3; ++i) {
        MIDIClientRef client = 0;
        MIDIEndpointRef dest = 0;
        MIDIPortRef port = 0;
        QCOMPARE(MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client), noErr);
        QCOMPARE(MIDIDestinationCreate(client, CFSTR("d"), &noRead, nullptr, &dest), noErr);
        QCOMPARE(MIDIOutputPortCreate(client, CFSTR("p"), &port), noErr);
        // Clients, endpoints and ports are compared with one another, so two objects of different
        // kinds may not share a number either.
        for (MIDIObjectRef ref : {client, dest, port}) {
            QVERIFY(ref != 0);
            QVERIFY(std::find(seen.begin(), seen.end(), ref) == seen.end());
            seen.push_back(ref);
        }
        QCOMPARE(MIDIClientDispose(client), noErr);
        QVERIFY(MIDIClientDispose(client) != noErr); // gone with its port and endpoint
        QVERIFY(MIDIPortDispose(port) != noErr);
        QVERIFY(MIDIEndpointDispose(dest) != noErr);
    }
}

void TestStandIn::indicesShiftAndOutsideGivesZero() {
    MIDIClientRef client = 0;
    QCOMPARE(MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client), noErr);
    MIDIEndpointRef a = 0, b = 0, c = 0;
    MIDIDestinationCreate(client, CFSTR("a"), &noRead, nullptr, &a);
    MIDIDestinationCreate(client, CFSTR("b"), &noRead, nullptr, &b);
    MIDIDestinationCreate(client, CFSTR("c"), &noRead, nullptr, &c);
    QCOMPARE(MIDIGetNumberOfDestinations(), ItemCount(3));
    QCOMPARE(MIDIGetDestination(1), b);
    QCOMPARE(MIDIEndpointDispose(b), noErr);
    QCOMPARE(MIDIGetNumberOfDestinations(), ItemCount(2));
    // Destinations a, b and c had the indices 0, 1 and 2. With b gone, c moves down to 1 and index
    // 2 lies outside.
    QCOMPARE(MIDIGetDestination(1), c);
    QCOMPARE(MIDIGetDestination(2), MIDIEndpointRef(0));
    // ItemCount is unsigned, so -1 becomes its largest value and is just another index past the
    // end.
    QCOMPARE(MIDIGetDestination(static_cast<ItemCount>(-1)), MIDIEndpointRef(0));
    QCOMPARE(MIDIGetSource(0), MIDIEndpointRef(0));
    MIDIClientDispose(client);
    QCOMPARE(MIDIGetNumberOfDestinations(), ItemCount(0));
}

void TestStandIn::namesAndDisplayNames() {
    MIDIClientRef client = 0;
    MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client);
    MIDIEndpointRef dest = 0, nameless = 0;
    MIDIDestinationCreate(client, CFSTR("Device"), &noRead, nullptr, &dest);
    // A null name is accepted; the lookups below then fail for both properties instead of giving
    // an empty string.
    MIDISourceCreate(client, nullptr, &nameless);
    QCOMPARE(nameOf(dest, kMIDIPropertyDisplayName), std::string("Device")); // follows the name
    MIDIObjectSetStringProperty(dest, kMIDIPropertyName, CFSTR("Renamed"));
    QCOMPARE(nameOf(dest, kMIDIPropertyDisplayName), std::string("Renamed"));
    // Until now the display name followed the name. Once set, it has a value of its own and the
    // name keeps "Renamed".
    MIDIObjectSetStringProperty(dest, kMIDIPropertyDisplayName, CFSTR("Shown"));
    QCOMPARE(nameOf(dest, kMIDIPropertyName), std::string("Renamed"));
    QCOMPARE(nameOf(dest, kMIDIPropertyDisplayName), std::string("Shown"));
    QCOMPARE(nameOf(nameless, kMIDIPropertyName), std::string("<none>"));
    QCOMPARE(nameOf(nameless, kMIDIPropertyDisplayName), std::string("<none>"));
    CFStringRef str = nullptr;
    // Counts on no object having this reference. The next line covers the other failure, a live
    // object without the property asked for.
    QVERIFY(MIDIObjectGetStringProperty(12345, kMIDIPropertyName, &str) != noErr);
    QVERIFY(MIDIObjectGetStringProperty(dest, CFSTR("model"), &str) != noErr);
    MIDIClientDispose(client);
}

void TestStandIn::packetListLimits_data() {
    QTest::addColumn<int>("listSize");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<int>("added"); // packets that fit
    // A list header of 4 bytes, then per packet 10 bytes of header and the data.
    QTest::newRow("258 in 272") << 272 << QList<int>{258} << 1;
    // 4 + 10 + 258 = 272 fills the list exactly in the row above; one more data byte makes 273 and
    // is refused.
    QTest::newRow("259 in 272") << 272 << QList<int>{259} << 0;
    QTest::newRow("empty packet") << 14 << QList<int>{0} << 1;
    QTest::newRow("header does not fit") << 13 << QList<int>{0} << 0;
    // 4 + 13 + 13 = 30, so both packets fit exactly and no padding lies between them. With 4 data
    // bytes in the second the sum is 31, and only the first is kept.
    QTest::newRow("3 and 3 in 30") << 30 << QList<int>{3, 3} << 2;
    QTest::newRow("3 and 4 in 30") << 30 << QList<int>{3, 4} << 1;
}

void TestStandIn::packetListLimits() {
    QFETCH(int, listSize);
    QFETCH(QList<int>, sizes);
    QFETCH(int, added);
    // The list functions are told listSize only; the 16 bytes behind it are filled with 0xEE, so a
    // write past the limit shows up in the first of them.
    std::vector<Byte> buffer(static_cast<std::size_t>(listSize) + 16, 0xEE);
    auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
    MIDIPacket* packet = MIDIPacketListInit(list);
    QVERIFY(packet);
    int fitted = 0;
    Byte value = 0;
    for (int size : sizes) {
        // The packets are filled with 1, 2 and so on, which lets the walk at the end tell them
        // apart.
        std::vector<Byte> data(static_cast<std::size_t>(size), ++value);
        // The returned pointer is the place from which the next add continues. Null means that the
        // packet did not fit, and the loop ends there.
        MIDIPacket* next = MIDIPacketListAdd(list, static_cast<ByteCount>(listSize), packet, 0,
                                             data.size(), data.data());
        if (!next)
            break;
        packet = next;
        ++fitted;
    }
    QCOMPARE(fitted, added);
    // A refused packet must not be counted either, or a reader would walk into bytes that were
    // never filled in.
    QCOMPARE(list->numPackets, UInt32(added));
    QCOMPARE(buffer[static_cast<std::size_t>(listSize)], Byte(0xEE)); // nothing written beyond
    // The packets lie back to back, each right after the previous one's data.
    const MIDIPacket* p = &list->packet[0];
    for (int i = 0; i < added; ++i) {
        QCOMPARE(int(p->length), sizes[i]);
        if (sizes[i] > 0)
            QCOMPARE(p->data[0], Byte(i + 1));
        p = MIDIPacketNext(p);
    }
}

void TestStandIn::stringsConvertAndFit() {
    // The first character takes three bytes in UTF-8 but one UTF-16 unit. With the blank and two
    // letters that makes 6 bytes and a length of 4.
    CFStringRef str = CFStringCreateWithCString(kCFAllocatorDefault, "\xE5\xA3\xB0 ab",
                                                kCFStringEncodingUTF8); // 6 bytes
    QVERIFY(str);
    QCOMPARE(CFStringGetLength(str), CFIndex(4));
    char buffer[8];
    QVERIFY(!CFStringGetCString(str, buffer, 6, kCFStringEncodingUTF8)); // no room for the zero
    // Six bytes and the terminating zero need exactly 7, so this is the smallest size that works.
    QVERIFY(CFStringGetCString(str, buffer, 7, kCFStringEncodingUTF8));
    QCOMPARE(QByteArray(buffer), QByteArray("\xE5\xA3\xB0 ab"));
    CFRelease(str);
    // 0xC3 opens a two-byte sequence that never continues. Such input gives no string at all, not
    // a shortened one.
    QVERIFY(!CFStringCreateWithCString(kCFAllocatorDefault, "\xC3", kCFStringEncodingUTF8));
    // Compares the pointers: two uses of the same constant text give the same object.
    QCOMPARE(CFSTR("same"), CFSTR("same"));
    CFRelease(CFSTR("same")); // constants outlive any release
    QVERIFY(CFStringGetCString(CFSTR("same"), buffer, 8, kCFStringEncodingUTF8));
    // With nothing attached to the run loop there is nothing to wait for, so it returns at once as
    // finished.
    QCOMPARE(CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false), kCFRunLoopRunFinished);
}

void TestStandIn::deliveryIsOnReceiveThreadInOrder() {
    MIDIClientRef client = 0;
    MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client);
    Log log;
    MIDIEndpointRef dest = 0;
    MIDIPortRef port = 0;
    MIDIDestinationCreate(client, CFSTR("d"), &Log::read, &log, &dest);
    MIDIOutputPortCreate(client, CFSTR("p"), &port);
    log.sleepMs = 0;
    for (int i = 0; i < 100; ++i) {
        // The packet is gone at the end of this turn, possibly before its delivery. The byte
        // checks below hold only if delivery does not depend on this buffer.
        OnePacket packet({static_cast<Byte>(i)});
        QCOMPARE(MIDISend(port, dest, packet.list()), noErr);
    }
    // After this no callback is still to come, so the count and the vectors are final when they
    // are read.
    QVERIFY(midistandin::waitUntilDrained(10000));
    QCOMPARE(log.calls.load(), 100);
    std::lock_guard<std::mutex> lock(log.mutex);
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(log.firstBytes[static_cast<std::size_t>(i)], Byte(i));
        // The read procedure must not run inside MIDISend() on the sender's own thread. The next
        // line adds that it is the same other thread throughout.
        QVERIFY(log.threads[static_cast<std::size_t>(i)] != std::this_thread::get_id());
        QCOMPARE(log.threads[static_cast<std::size_t>(i)], log.threads[0]); // one thread
    }
    QVERIFY(!midistandin::onReceiveThread());
    MIDIClientDispose(client);
}

// A sender faster than the read procedure waits for room instead of
// queueing without bound; nothing is lost, and the order holds.
void TestStandIn::fastSenderIsHeldBack() {
    struct Held {
        std::atomic<bool> released{false};
        Log log;
        static void read(const MIDIPacketList* list, void* refCon, void* conn) {
            auto* self = static_cast<Held*>(refCon);
            // Until the test sets released, the first callback stays here and occupies the receive
            // thread, so nothing leaves the queue behind it.
            while (!self->released)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Log::read(list, &self->log, conn);
        }
    } held;
    MIDIClientRef client = 0;
    MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client);
    MIDIEndpointRef dest = 0;
    MIDIPortRef port = 0;
    MIDIDestinationCreate(client, CFSTR("d"), &Held::read, &held, &dest);
    MIDIOutputPortCreate(client, CFSTR("p"), &port);
    const std::size_t limit = midistandin::maxQueuedPacketLists();
    // The 200 extra lists are far more than the queue and the one held callback can take, so the
    // sender cannot finish before the release.
    const int total = static_cast<int>(limit) + 200;
    std::atomic<int> sent{0};
    // Sending needs a thread of its own: it blocks once the queue is full, and the test thread has
    // to stay free to open the gate.
    std::thread sender([&] {
        for (int i = 0; i < total; ++i) {
            OnePacket packet({static_cast<Byte>(i & 0x7F)});
            MIDISend(port, dest, packet.list());
            // Counted only after the send has returned, so a send that is waiting for room is not
            // included.
            ++sent;
        }
    });
    // The read procedure is held: the sender gets as far as the queue lets it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    std::size_t most = 0;
    // Samples the queue length for up to half a second. The loop ends early only if everything was
    // sent, which the check below then reports.
    while (sent < total && std::chrono::steady_clock::now() < until) {
        most = std::max(most, midistandin::queuedPacketLists());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    most = std::max(most, midistandin::queuedPacketLists());
    // Taken before the release; afterwards the sender may run on and the number would say nothing
    // about being held back.
    const int sentWhileHeld = sent;
    // The gate is opened and the thread joined before any check. A failed check returns from the
    // function, and destroying a thread that is still joinable ends the whole program.
    held.released = true;
    sender.join();
    QVERIFY(most <= limit);
    QVERIFY(sentWhileHeld < total);
    QVERIFY(midistandin::waitUntilDrained(30000));
    QCOMPARE(held.log.calls.load(), total);
    std::lock_guard<std::mutex> lock(held.log.mutex);
    // Nothing lost and nothing swapped: the bytes count up and wrap to 0 after 127, as they were
    // sent.
    for (int i = 0; i < total; ++i)
        QCOMPARE(held.log.firstBytes[static_cast<std::size_t>(i)], Byte(i & 0x7F));
    MIDIClientDispose(client);
}

void TestStandIn::disposeWaitsForRunningCallback_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("disconnect source") << "disconnect";
    QTest::newRow("dispose port") << "port";
    QTest::newRow("dispose client") << "client";
    QTest::newRow("dispose source") << "source";
}

void TestStandIn::disposeWaitsForRunningCallback() {
    QFETCH(QString, how);
    // The source belongs to one client and the port to the other, so the connection can be cut
    // from either side.
    MIDIClientRef device = 0, panel = 0;
    MIDIClientCreate(CFSTR("device"), nullptr, nullptr, &device);
    MIDIClientCreate(CFSTR("panel"), nullptr, nullptr, &panel);
    MIDIEndpointRef source = 0;
    MIDISourceCreate(device, CFSTR("s"), &source);
    Log log;
    // Long enough for the call under test to begin while the first callback is still asleep.
    log.sleepMs = 100;
    MIDIPortRef port = 0;
    QCOMPARE(MIDIInputPortCreate(panel, CFSTR("in"), &Log::read, &log, &port), noErr);
    QCOMPARE(MIDIPortConnectSource(port, source, nullptr), noErr);
    // Five packets are queued, so while the first one is being handled others are still waiting.
    // Those are the ones that must never be delivered.
    for (int i = 0; i < 5; ++i) {
        OnePacket packet({static_cast<Byte>(i)});
        QCOMPARE(MIDIReceived(source, packet.list()), noErr);
    }
    // Without this wait the connection might be cut before the first callback began, and no
    // callback would be running to wait for.
    QVERIFY(waitUntil(log.inside));
    OSStatus status = noErr;
    if (how == "disconnect")
        status = MIDIPortDisconnectSource(port, source);
    else if (how == "port")
        status = MIDIPortDispose(port);
    else if (how == "client")
        status = MIDIClientDispose(panel);
    else
        status = MIDIEndpointDispose(source);
    QCOMPARE(status, noErr);
    // Read straight after the call, with no waiting in between, so the call itself must have
    // waited for the callback.
    QVERIFY(log.finished); // the running callback ended before the call returned
    QVERIFY(midistandin::waitUntilDrained(10000));
    QCOMPARE(log.calls.load(), 1); // and none started afterwards
    MIDIClientDispose(device);
    // In the "dispose client" row the panel is already gone. This second call then fails, and its
    // result is not looked at.
    MIDIClientDispose(panel);
}

namespace {
// A device's destination that answers every packet from its source and then
// removes itself, all from inside its read procedure.
struct Answerer {
    MIDIEndpointRef source = 0;
    MIDIEndpointRef dest = 0;
    // Both start at 1 instead of noErr, so a read procedure that never ran cannot pass for
    // success.
    std::atomic<OSStatus> answerStatus{1};
    std::atomic<OSStatus> disposeStatus{1};
    static void read(const MIDIPacketList* list, void* refCon, void*) {
        auto* self = static_cast<Answerer*>(refCon);
        // Answers with the very list it was given, so the send happens inside a delivery that is
        // still in progress.
        self->answerStatus = MIDIReceived(self->source, list);
        // Disposing of an endpoint elsewhere waits for a running callback. Here that callback is
        // the caller, so waiting for it would never end.
        self->disposeStatus = MIDIEndpointDispose(self->dest);
    }
};
} // namespace

void TestStandIn::readCallbackMayAnswerAndDispose() {
    MIDIClientRef client = 0;
    MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client);
    Answerer answerer;
    MIDISourceCreate(client, CFSTR("s"), &answerer.source);
    MIDIDestinationCreate(client, CFSTR("d"), &Answerer::read, &answerer, &answerer.dest);
    Log log;
    MIDIPortRef in = 0, out = 0;
    MIDIInputPortCreate(client, CFSTR("in"), &Log::read, &log, &in);
    MIDIPortConnectSource(in, answerer.source, nullptr);
    MIDIOutputPortCreate(client, CFSTR("out"), &out);
    OnePacket packet({0xBF, 0x7E, 0x00});
    QCOMPARE(MIDISend(out, answerer.dest, packet.list()), noErr);
    // The answer is delivered on the same single receive thread, so it comes only after the
    // destination's read procedure has returned. Once it is seen, both statuses are set.
    QVERIFY(waitUntil(log.finished));
    QCOMPARE(answerer.answerStatus.load(), noErr);
    QCOMPARE(answerer.disposeStatus.load(), noErr);
    QCOMPARE(MIDIGetNumberOfDestinations(), ItemCount(0));
    // The reference still has its old value but names nothing any more, so the send is refused.
    QVERIFY(MIDISend(out, answerer.dest, packet.list()) != noErr); // vanished
    MIDIClientDispose(client);
}

void TestStandIn::injectedFailureIsUsedOnce() {
    MIDIClientRef client = 0;
    // Arranges for the next client creation, and only that one, to return -77. The identical call
    // further down has to succeed.
    midistandin::failNextCall(midistandin::Call::ClientCreate, -77);
    QCOMPARE(MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client), OSStatus(-77));
    // A failed creation leaves no half-made client behind.
    QVERIFY(midistandin::liveClientNames().empty());
    QCOMPARE(MIDIClientCreate(CFSTR("c"), nullptr, nullptr, &client), noErr);
    MIDIPortRef port = 0;
    MIDIOutputPortCreate(client, CFSTR("p"), &port);
    QCOMPARE(midistandin::liveClientNames(), std::vector<std::string>{"c"});
    QCOMPARE(midistandin::livePortNames(), std::vector<std::string>{"p"});
    MIDIClientDispose(client);
    QVERIFY(midistandin::livePortNames().empty());
}

void TestStandIn::exitWithOpenPortWhileFlooded() {
    // A child process leaves an input port open while a source floods it and
    // exits: the receive thread must stop cleanly (no crash, no hang, no
    // sanitizer report).
    QProcess child;
    // Starts this same program again with an argument that main() handles before the test
    // framework sees it. The exit has to happen in another process, as it would end the test run
    // here.
    child.start(QCoreApplication::applicationFilePath(), {"--exit-while-flooded"});
    // A receive thread that does not stop would keep the child alive; the limit of one minute
    // turns that into a failure.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
}

namespace {
int exitWhileFlooded() {
    // The read procedure is a plain function pointer, so its lambda cannot capture anything and
    // can reach the counter only because it is static.
    static std::atomic<int> calls{0};
    MIDIClientRef client = 0;
    MIDIEndpointRef source = 0;
    MIDIPortRef port = 0;
    MIDIClientCreate(CFSTR("exiting"), nullptr, nullptr, &client);
    MIDISourceCreate(client, CFSTR("flood"), &source);
    MIDIInputPortCreate(
        client, CFSTR("in"),
        [](const MIDIPacketList*, void*, void*) {
            ++calls;
            // A callback takes at least 200 microseconds while the source pauses for about 50
            // between packets, so they arrive faster than they are handled and the queue fills up.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        },
        nullptr, &port);
    MIDIPortConnectSource(port, source, nullptr);
    // Detached because the loop has no end and could never be joined. The source is captured by
    // value, so the thread does not depend on this function's locals.
    std::thread([source] {
        for (;;) {
            OnePacket packet({0xF8});
            MIDIReceived(source, packet.list());
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }).detach();
    // Waits until the flood is well under way, so that the exit meets a busy receive thread and
    // not one that has yet to start.
    while (calls < 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // std::exit() runs the destructors of static objects without unwinding this function, so the
    // port and the client are not disposed of first. The child's exit code is 0 only if that
    // shutdown goes through.
    std::exit(0); // port open, packets queued, the flood still running
}
} // namespace

int main(int argc, char** argv) {
    // Checked before the application object is made, so the child runs the flood without Qt and
    // never reaches the tests.
    if (argc > 1 && std::strcmp(argv[1], "--exit-while-flooded") == 0)
        return exitWhileFlooded();
    QCoreApplication app(argc, argv);
    TestStandIn test;
    // Returns the number of failed tests, which becomes the exit code; zero means that all passed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_standin.moc"
