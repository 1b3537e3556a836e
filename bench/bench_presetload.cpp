// Preset-load benchmark: the median time of loading a LINE IN preset that
// changes every control of the input, seen from a connected device, and its
// ratio to the pacing floor (the number of sends x 10 ms). The pacing is the
// device's own floor; the lookup, the file and the handlers should add little.
//
// Usage: bench_presetload [--quick]

#include "app/mainwindow.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "support/fakedevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&) {}

// Two presets that differ in every control of the input, all values in range.
PresetValues variant(PanelInput input, int which) {
    PresetValues values;
    for (const PresetKey& key : presetKeys(input)) {
        QVariant value;
        switch (key.kind) {
        case PresetValueKind::FilterType:
            value = which ? QStringLiteral("Notch") : QStringLiteral("Low Pass");
            break;
        case PresetValueKind::Boolean:
            value = which == 1;
            break;
        case PresetValueKind::Integer:
            value = which ? 22 : 11;
            break;
        }
        values.append({key.name, value});
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    qInstallMessageHandler(silence);

    QTemporaryDir dir;
    setPresetBaseFolderForTesting(dir.path());
    {
        PresetFileWriter writer(presetFilePath());
        writePresetGroup(writer.settings(), QStringLiteral("Preset1"), QStringLiteral("A"),
                         variant(PanelInput::LineIn, 0));
        writePresetGroup(writer.settings(), QStringLiteral("Preset2"), QStringLiteral("B"),
                         variant(PanelInput::LineIn, 1));
        if (!writer.commit()) {
            std::fprintf(stderr, "cannot write the preset file\n");
            return 1;
        }
    }

    FakeDevice device;
    MainWindow window;
    window.initPresetComboBox();
    // Connect the way the menu does, and let the device's dump pass.
    window.update_outlist();
    window.update_inlist();
    window.handleMidiOutDevice(device.outputLabel());
    if (!window.midiOut->connected) {
        std::fprintf(stderr, "cannot connect to the device\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    while ((window.start_read_flag || device.readRequestCount() == 0) && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    midistandin::waitUntilDrained(5000);
    QCoreApplication::processEvents();

    // Each run moves every control from A to B; loading A again between
    // the runs is not timed.
    const int runs = quick ? 1 : 8;
    QList<qint64> times;
    int sends = 0;
    for (int i = 0; i < runs; ++i) {
        window.loadPreset(QStringLiteral("A"), QStringLiteral("Preset"));
        midistandin::waitUntilDrained(5000);
        QCoreApplication::processEvents();
        device.clearReceived();
        QElapsedTimer timer;
        timer.start();
        window.loadPreset(QStringLiteral("B"), QStringLiteral("Preset"));
        times.append(timer.nsecsElapsed());
        midistandin::waitUntilDrained(5000);
        QCoreApplication::processEvents();
        sends = device.messageCount();
    }
    std::sort(times.begin(), times.end());
    const double medianMs = times.at(times.size() / 2) / 1e6;
    const double floorMs = sends * 10.0;
    std::printf("preset load (LINE IN, every control changes): %d runs\n", runs);
    std::printf("  median          %10.1f ms\n", medianMs);
    std::printf("  sends per load  %10d\n", sends);
    if (sends > 0)
        std::printf("  pacing floor    %10.1f ms  (ratio %.3f)\n", floorMs, medianMs / floorMs);
    else
        std::printf("  pacing floor    %10s     (no sends seen)\n", "-");
    setPresetBaseFolderForTesting(QString());
    return 0;
}
