// Start-up benchmark: builds the main window several times and prints the
// median construction time next to the pacing floor, the number of start-up
// sends times the sender's pause. The pause is the device's own floor;
// everything else the constructor does should add little to it.
//
// Usage: bench_startup [--quick] [runs]   (--quick: one construction)

#include "app/mainwindow.h"
#include "device/midicontroller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Every start-up send goes to the closed output port, which drops it with one
// "no connect" line; counting them counts the sends. All other lines are
// dropped to keep the output to the figures.
std::atomic<int> droppedSends{0};

void countSends(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text == QLatin1String("no connect"))
        ++droppedSends;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            runs = 1;
        else if (std::atoi(argv[i]) > 0)
            runs = std::atoi(argv[i]);
    }

    QApplication app(argc, argv);
    qInstallMessageHandler(countSends);

    std::vector<double> times;
    int sends = 0;
    for (int run = 0; run < runs; ++run) {
        droppedSends = 0;
        QElapsedTimer timer;
        timer.start();
        auto* window = new MainWindow();
        times.push_back(timer.nsecsElapsed() / 1e6);
        sends = droppedSends;
        delete window;
    }
    qInstallMessageHandler(nullptr);

    std::sort(times.begin(), times.end());
    const double median = times.size() % 2
                              ? times[times.size() / 2]
                              : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    const double floor = sends * double(MidiController::kPauseMs);
    std::printf("constructions: %d\n", runs);
    std::printf("start-up sends: %d\n", sends);
    std::printf("pacing floor: %.0f ms\n", floor);
    std::printf("median construction: %.1f ms (min %.1f, max %.1f)\n", median, times.front(),
                times.back());
    std::printf("ratio to floor: %.3f\n", floor > 0 ? median / floor : 0.0);
    std::printf("above floor: %.1f ms\n", median - floor);
    return 0;
}
