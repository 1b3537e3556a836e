// Input flood benchmark: how long the window stays unanswering while a source
// sends big packets as fast as it can, and what the window's packet handler
// costs per byte (which sets how many bytes may wait for the GUI thread).
//
// First the handler alone: packets of Control Changes handed straight to
// MainWindow::onMidiMessageReceived, outside a dump (logged only), inside a
// dump with sliders moving, and inside a dump switching a block on and off
// (each switch re-styles the block's sliders: the dearest bytes there are).
//
// Then the flood: a fake source sends packets of 1,000 and of 20,000 Control
// Changes without pause to a QMidiIn connected to the window as the program
// connects it. The GUI thread is first kept busy for a moment, so that what
// may wait fills up; then it posts itself an event again and again and
// measures how long each one waits; the figure is the longest wait. A wait is
// given up after a cap, printed as "> cap".
//
// Trace lines are formatted as in the program and then thrown away; with
// --traces they go to the standard error output as in the program (send it
// to /dev/null: there are four lines a message).
//
// Usage: bench_inputflood [--quick] [--traces]

#include "app/mainwindow.h"
#include "midi/qmidiin.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

QByteArray repeated(const QList<QByteArray>& messages, int count) {
    QByteArray packet;
    packet.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        packet.append(messages.at(i % messages.size()));
    return packet;
}

QByteArray cc(int status, int controller, int value) {
    QByteArray m;
    m.append(static_cast<char>(status));
    m.append(static_cast<char>(controller));
    m.append(static_cast<char>(value));
    return m;
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Microseconds per byte of the handler for one kind of packet.
double handlerCost(MainWindow& window, const QByteArray& packet, int runs) {
    QList<double> perByte;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        window.onMidiMessageReceived(packet);
        perByte.append(timer.nsecsElapsed() / 1e3 / packet.size());
    }
    return median(perByte);
}

struct FloodResult {
    double longestWaitMs = 0;
    bool capped = false;
    long sent = 0;
    long handled = 0;
};

// Floods in with packets for floodMs and measures the GUI thread's waits.
FloodResult flood(FakeDevice& device, const QByteArray& packet, int warmUpMs, int floodMs,
                  int capMs, std::atomic<long>& handled) {
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    const long handledBefore = handled;
    std::thread source([&] {
        while (!stop) {
            device.sendPacket(packet);
            ++sent;
        }
    });
    // The GUI thread busy elsewhere for a moment (a modal box, a slow
    // handler): what may wait fills up before the first measurement.
    QThread::msleep(warmUpMs);
    FloodResult result;
    QElapsedTimer flooding;
    flooding.start();
    while (flooding.elapsed() < floodMs && !result.capped) {
        bool done = false;
        QMetaObject::invokeMethod(
            qApp, [&done] { done = true; }, Qt::QueuedConnection);
        QElapsedTimer wait;
        wait.start();
        while (!done && wait.elapsed() < capMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        result.capped = !done;
        result.longestWaitMs = std::max(result.longestWaitMs, wait.nsecsElapsed() / 1e6);
    }
    stop = true;
    source.join();
    // Let what still waits drain before the next run.
    QElapsedTimer drain;
    drain.start();
    while (!midistandin::waitUntilDrained(0) || drain.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (drain.elapsed() > 600000)
            break;
    }
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    result.sent = sent;
    result.handled = handled - handledBefore;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool traces = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--traces") == 0)
            traces = true;
    }

    QApplication app(argc, argv);
    if (!traces)
        qInstallMessageHandler(silence);
    MainWindow window;

    const int runs = quick ? 3 : 21;
    const QByteArray begin = cc(0xBF, 126, 0);
    const QByteArray end = cc(0xBF, 126, 1);
    const QByteArray logged = repeated({cc(0xBF, 1, 64)}, 1000);
    const QByteArray sliders = repeated({cc(0xBF, 1, 30), cc(0xBF, 1, 90)}, 1000);
    const QByteArray switches = repeated({cc(0xBF, 0, 0), cc(0xBF, 0, 1)}, 1000);
    const QByteArray equaliser = repeated({cc(0xBE, 0, 0), cc(0xBE, 0, 1)}, 1000);
    const QByteArray filters = repeated({cc(0xBE, 2, 0), cc(0xBE, 2, 1)}, 1000);

    std::printf("window's packet handler, 1,000 Control Changes a packet (median of %d)\n", runs);
    std::printf("  outside a dump (logged only):   %.3f us a byte\n",
                handlerCost(window, logged, runs));
    window.onMidiMessageReceived(begin);
    std::printf("  in a dump, a slider moving:     %.3f us a byte\n",
                handlerCost(window, sliders, runs));
    std::printf("  in a dump, a block switching:   %.3f us a byte\n",
                handlerCost(window, switches, runs));
    std::printf("  in a dump, an equaliser switching: %.3f us a byte\n",
                handlerCost(window, equaliser, runs));
    std::printf("  in a dump, a filter switching:  %.3f us a byte\n",
                handlerCost(window, filters, runs));
    window.onMidiMessageReceived(end);
    std::printf("  bytes that may wait for the GUI thread: %d (and at most %d packets)\n",
                QMidiIn::kMaxWaitingBytes, QMidiIn::kMaxWaitingPackets);

    FakeDevice device;
    QMidiIn in;
    std::atomic<long> handled{0};
    QObject::connect(&in, &QMidiIn::midiMessageReceived, &window,
                     &MainWindow::onMidiMessageReceived);
    QObject::connect(&in, &QMidiIn::midiMessageReceived, &window, [&handled] { ++handled; });
    if (!in.connect(device.sourceIndex())) {
        std::printf("could not open the fake source\n");
        return 1;
    }
    const int warmUpMs = quick ? 300 : 2000;
    const int floodMs = quick ? 1000 : 5000;
    const int capMs = quick ? 5000 : 30000;
    std::printf("flood without pause, %.1f s each; longest wait of a posted event\n",
                floodMs / 1000.0);
    struct Kind {
        const char* name;
        QByteArray packet;
        bool inDump;
    };
    const Kind kinds[] = {
        {"1,000 messages a packet, outside a dump", repeated({cc(0xBF, 1, 64)}, 1000), false},
        {"20,000 messages a packet, outside a dump", repeated({cc(0xBF, 1, 64)}, 20000), false},
        {"100 messages a packet, outside a dump", repeated({cc(0xBF, 1, 64)}, 100), false},
        {"2 messages a packet, in a dump, an equaliser switching", equaliser.left(6), true},
    };
    for (const Kind& kind : kinds) {
        if (kind.inDump)
            window.onMidiMessageReceived(begin);
        const FloodResult r = flood(device, kind.packet, warmUpMs, floodMs, capMs, handled);
        if (kind.inDump)
            window.onMidiMessageReceived(end);
        if (r.capped)
            std::printf("  %-56s > %d ms", kind.name, capMs);
        else
            std::printf("  %-56s %6.0f ms", kind.name, r.longestWaitMs);
        std::printf(" (%ld packets sent, %ld handled)\n", r.sent, r.handled);
    }
    in.disconnect();
    if (!traces)
        qInstallMessageHandler(nullptr);
    return 0;
}
