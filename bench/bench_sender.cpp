// Sender benchmark: a run of paced sends to a connected device, as the
// start-up values and a preset load make them. Prints the CPU the process
// uses during the run (process CPU time / wall time, in % of one core), the
// GUI thread's share of it, and how long each send's pause lasts against its
// 10 ms: the pause waits for events and must neither spin nor overshoot.
// Then a modal box is opened inside a pause and left up for a while: the CPU
// of that time and the waits of the box's loop show whether the pause's
// wake-up sleeps meanwhile.
//
// Usage: bench_sender [--quick] [sends]   (--quick: 100 sends)

#include "device/midicontroller.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int sends = 500;
    int boxUpMs = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            sends = 100;
            boxUpMs = 300;
        } else if (std::atoi(argv[i]) > 0) {
            sends = std::atoi(argv[i]);
        }
    }

    QApplication app(argc, argv);
    qInstallMessageHandler(silence);

    FakeDevice device(QStringLiteral("Bench MIDIOUT"));
    QMidiOut out;
    if (!out.connect(device.destinationIndex())) {
        std::fprintf(stderr, "cannot connect to the device\n");
        return 1;
    }
    MidiController controller(&out);

    // A timer of the window's kind keeps firing during the run: the pauses
    // must go on handling it.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(50);

    std::vector<double> pauses;
    pauses.reserve(static_cast<std::size_t>(sends));
    QElapsedTimer wall;
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    wall.start();
    for (int i = 0; i < sends; ++i) {
        QElapsedTimer one;
        one.start();
        controller.sendControlChange(1, QStringLiteral("LINEIN噪音门_threshold"), 15, i & 0x7F);
        pauses.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const double processCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    const double threadCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    midistandin::waitUntilDrained(5000);
    tick.stop();

    // The modal box, opened by a handler run inside a send's pause.
    QDialog box;
    double boxSeconds = 0;
    double boxCpu = 0;
    int boxWaits = 0;
    QTimer::singleShot(0, &box, [&] {
        QTimer::singleShot(boxUpMs, Qt::PreciseTimer, &box, &QDialog::reject);
        const QMetaObject::Connection counting =
            QObject::connect(QAbstractEventDispatcher::instance(),
                             &QAbstractEventDispatcher::aboutToBlock, [&boxWaits] { ++boxWaits; });
        QElapsedTimer up;
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        up.start();
        box.exec();
        boxSeconds = double(up.nsecsElapsed()) / 1e9;
        boxCpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        QObject::disconnect(counting);
    });
    controller.sendControlChange(1, QStringLiteral("LINEIN噪音门_threshold"), 15, 1);

    std::sort(pauses.begin(), pauses.end());
    const double median = pauses[pauses.size() / 2];
    const double p99 = pauses[std::min(pauses.size() - 1, pauses.size() * 99 / 100)];
    const double floorMs = sends * double(MidiController::kPauseMs);

    std::printf("paced sends: %d (device received %d)\n", sends, device.messageCount());
    std::printf("wall time: %.1f ms, pacing floor %.0f ms, ratio %.3f\n", wallSeconds * 1e3,
                floorMs, wallSeconds * 1e3 / floorMs);
    std::printf("CPU during the sends: %.1f %% of one core (GUI thread %.1f %%)\n",
                100.0 * processCpu / wallSeconds, 100.0 * threadCpu / wallSeconds);
    std::printf("one send: median %.3f ms, 99th percentile %.3f ms, min %.3f, max %.3f\n", median,
                p99, pauses.front(), pauses.back());
    std::printf("timer ticks handled during the run: %d (expected about %.0f)\n", ticks,
                wallSeconds * 1e3 / 50);
    std::printf("modal box up inside a pause for %.0f ms: CPU %.2f %% of one core, "
                "its loop waited %d times (%.0f per second)\n",
                boxSeconds * 1e3, 100.0 * boxCpu / boxSeconds, boxWaits, boxWaits / boxSeconds);
    return 0;
}
