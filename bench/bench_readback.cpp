// Read-back benchmark: how long the window takes to apply a full configuration
// dump (both inputs, every parameter), from the dump's first byte to the last
// control set. At MIDI's wire rate such a dump takes about 160 ms to arrive;
// applying it should cost a small fraction of that.
//
// Most of it is the looks: a dump that switches blocks and filters on and off
// changes the style sheet of every slider it switches, and Qt re-parses and
// re-polishes a widget for each change. The floor printed last is that part
// alone: the same number of slider sheet changes made directly.
//
// Usage: bench_readback [--quick]

#include "app/mainwindow.h"
#include "support/stylechangecounter.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

void appendMessage(QByteArray& bytes, int status, int controller, int value) {
    bytes.append(static_cast<char>(status));
    bytes.append(static_cast<char>(controller));
    bytes.append(static_cast<char>(value));
}

// One dump as the device frames it: begin marker, all 43 effect parameters on
// channel 15 and all 124 equaliser parameters on channel 14, end marker; one
// packet per message. The values differ between the two variants so that every
// control really changes from one run to the next.
QList<QByteArray> dumpPackets(int variant) {
    QList<QByteArray> packets;
    auto add = [&packets](int status, int controller, int value) {
        QByteArray packet;
        appendMessage(packet, status, controller, value);
        packets.append(packet);
    };
    add(0xBF, 126, 0);
    for (int controller = 0; controller <= 42; ++controller)
        add(0xBF, controller, (controller + variant) % 2 ? 0 : 30 + controller);
    for (int controller = 0; controller <= 123; ++controller) {
        const int k = controller < 62 ? controller : controller - 62;
        int value = 0;
        if (k == 0)
            value = variant; // equaliser enable
        else if (k == 1)
            value = variant ? 90 : 60; // pregain
        else {
            switch ((k - 2) % 6) {
            case 0:
                value = variant;
                break; // filter enable
            case 1:
                value = (k + variant) % 9;
                break; // type
            case 2:
                value = variant ? 8 : 3;
                break; // frequency, high part
            case 3:
                value = variant ? 100 : 40;
                break; // frequency, low part
            case 4:
                value = variant ? 70 : 30;
                break; // Q
            default:
                value = variant ? 100 : 20;
                break; // gain
            }
        }
        add(0xBE, controller, value);
    }
    add(0xBF, 126, 1);
    return packets;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;

    QApplication app(argc, argv);
    qInstallMessageHandler(silence);
    MainWindow window;

    const QList<QByteArray> dumps[2] = {dumpPackets(0), dumpPackets(1)};
    const int runs = quick ? 5 : 41;
    auto apply = [&window](const QList<QByteArray>& packets) {
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& packet : packets)
            window.onMidiMessageReceived(packet);
        return timer.nsecsElapsed() / 1e6;
    };
    // Alternating dumps: every control changes and its handler runs.
    QList<double> changing;
    StyleChangeCounter restyled;
    for (int run = 0; run < runs; ++run) {
        if (run == runs - 1)
            app.installEventFilter(&restyled);
        changing.append(apply(dumps[run % 2]));
    }
    app.removeEventFilter(&restyled);
    // The same dump again: no control changes, so this is the read-back's own
    // cost (parsing, markers, table look-ups) without the handlers.
    QList<double> unchanged;
    for (int run = 0; run < runs; ++run)
        unchanged.append(apply(dumps[(runs - 1) % 2]));
    // The floor: every vertical slider switched between its two looks, as
    // often as the dumps above switched them.
    QList<QSlider*> sliders;
    const QList<QSlider*> all = window.findChildren<QSlider*>();
    for (QSlider* slider : all)
        if (slider->orientation() == Qt::Vertical)
            sliders.append(slider);
    QList<double> looks;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (QSlider* slider : sliders) {
            if (run % 2)
                window.setable(slider);
            else
                window.setdisable(slider);
        }
        looks.append(timer.nsecsElapsed() / 1e6);
    }
    qInstallMessageHandler(nullptr);

    auto median = [](QList<double> times) {
        std::sort(times.begin(), times.end());
        return times.at(times.size() / 2);
    };
    // Three bytes a message, ten bits a byte on the wire, 31250 bits a second.
    const double wireMs = dumps[0].size() * 3 * 10 / 31.25;
    const double applied = median(changing);
    std::printf("read-back of a full dump (%d messages, %d runs each)\n", int(dumps[0].size()),
                runs);
    std::printf("  every control changes: median %.2f ms (%.1f %% of the dump's %.0f ms on the "
                "wire)\n",
                applied, 100.0 * applied / wireMs, wireMs);
    std::printf("  the first dump after start-up: %.2f ms (also finds the controls)\n",
                changing.first());
    std::printf("  nothing changes:       median %.2f ms (the read-back without the handlers)\n",
                median(unchanged));
    std::printf("  widgets re-styled by one dump: %d\n", restyled.count);
    std::printf("  style-sheet floor: %d slider sheet changes alone, median %.2f ms\n",
                int(sliders.size()), median(looks));
    return 0;
}
