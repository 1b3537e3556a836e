// Preset-list benchmark: builds the two preset lists from generated preset
// files of full presets at three sizes and prints the time per group, which
// must stay flat as the file grows (the listing is linear in the groups).
// Reading the file into QSettings is timed on its own beside it.
//
// Usage: bench_presetlist [--quick]   (--quick: small files, one round)

#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One group's text: "Name" and every key of the input with its new value.
void appendGroup(QByteArray& text, const QString& group, const QString& name, PanelInput input) {
    text += '[' + group.toUtf8() + "]\nName=" + name.toUtf8() + '\n';
    for (const PresetKey& key : presetKeys(input)) {
        text += key.name.toUtf8() + '=';
        if (key.kind == PresetValueKind::Boolean)
            text += key.newValue.toBool() ? "true" : "false";
        else
            text += key.newValue.toString().toUtf8();
        text += '\n';
    }
}

// A file with perInput presets of each input, every name distinct.
bool writePresetFile(const QString& path, int perInput) {
    QByteArray text;
    for (int i = 1; i <= perInput; ++i) {
        appendGroup(text, presetGroupName(PanelInput::LineIn, i), QStringLiteral("Line %1").arg(i),
                    PanelInput::LineIn);
        appendGroup(text, presetGroupName(PanelInput::MicIn, i), QStringLiteral("Mic %1").arg(i),
                    PanelInput::MicIn);
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bool quick = false;
    for (int i = 1; i < argc; ++i)
        quick = quick || std::strcmp(argv[i], "--quick") == 0;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<int> sizes =
        quick ? std::vector<int>{250, 500, 1000} : std::vector<int>{2500, 5000, 10000};
    const int rounds = quick ? 1 : 3;

    std::printf("preset lists of generated files (full presets, both inputs):\n");
    std::printf("  %9s %9s %10s %12s %12s %14s\n", "per input", "groups", "file MB", "read ms",
                "list ms", "list us/group");
    for (int perInput : sizes) {
        const QString path = dir.path() + QStringLiteral("/Preset%1.ini").arg(perInput);
        if (!writePresetFile(path, perInput)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::vector<double> readMs;
        std::vector<double> listMs;
        int listed = 0;
        for (int round = 0; round < rounds; ++round) {
            // A fresh path each round, so no cached parse of the file is reused.
            const QString copy = path + QStringLiteral(".%1").arg(round);
            QFile::copy(path, copy);
            QElapsedTimer timer;
            timer.start();
            QSettings settings(copy, QSettings::IniFormat);
            settings.childGroups();
            readMs.push_back(timer.nsecsElapsed() / 1e6);
            timer.restart();
            listed = presetListNames(settings, PanelInput::LineIn).size() +
                     presetListNames(settings, PanelInput::MicIn).size();
            listMs.push_back(timer.nsecsElapsed() / 1e6);
        }
        if (listed != 2 * perInput) {
            std::fprintf(stderr, "listed %d names, expected %d\n", listed, 2 * perInput);
            return 1;
        }
        const double list = median(listMs);
        std::printf("  %9d %9d %10.1f %12.1f %12.1f %14.2f\n", perInput, 2 * perInput,
                    QFile(path).size() / 1e6, median(readMs), list, list * 1000.0 / (2 * perInput));
    }
    return 0;
}
