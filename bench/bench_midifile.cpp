// Reader and writer throughput on a generated large Standard MIDI File (many
// tracks, running status, meta and system-exclusive events): median load and
// save time in MB/s and events/s, and the load time at 1x, 2x and 4x the
// size, to show that it grows linearly. The file is 10 MB; --quick makes it
// 2 MB and runs each measurement once.
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "midifile/qmidifile.h"

namespace {

void appendQuantity(QByteArray& bytes, quint32 value) {
    char groups[4];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1)
        bytes.append(char(groups[--count] | 0x80));
    bytes.append(groups[0]);
}

void appendUint32(QByteArray& bytes, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// One track of about `size` bytes: notes in running status (note offs as note
// ons with velocity 0), controller sweeps, a text meta event and a
// system-exclusive message now and then; track 0 also changes the tempo.
QByteArray trackBody(int track, qint64 size) {
    QByteArray body;
    body.reserve(qsizetype(size + 64));
    const char voice = char(track % 16);
    int step = 0;
    while (body.size() < size) {
        const int note = 36 + (step * 7 + track) % 48;
        appendQuantity(body, 0);
        body.append(char(0x90 | voice));
        body.append(char(note));
        body.append(char(100));
        appendQuantity(body, 60);
        body.append(char(note)); // running status: note off as velocity 0
        body.append(char(0));
        appendQuantity(body, 0);
        body.append(char(note + 4));
        body.append(char(90));
        appendQuantity(body, 120);
        body.append(char(note + 4));
        body.append(char(0));
        appendQuantity(body, 10);
        body.append(char(0xB0 | voice));
        body.append(char(1));
        body.append(char(step % 128));
        appendQuantity(body, 10);
        body.append(char(1)); // running status controller
        body.append(char((step + 1) % 128));
        if (step % 16 == 0) {
            appendQuantity(body, 0);
            body.append("\xFF\x01", 2);
            const QByteArray text = "bar " + QByteArray::number(step / 16);
            appendQuantity(body, quint32(text.size()));
            body.append(text);
        }
        if (step % 64 == 0) {
            appendQuantity(body, 0);
            body.append(char(0xF0));
            appendQuantity(body, 9);
            body.append("\x41\x10\x42\x12\x40\x00\x7F\x00\xF7", 9);
        }
        if (track == 0 && step % 32 == 0) {
            appendQuantity(body, 0);
            body.append("\xFF\x51\x03", 3);
            const quint32 tempo = 400000 + quint32(step % 5) * 50000;
            body.append(char(tempo >> 16));
            body.append(char((tempo >> 8) & 0xFF));
            body.append(char(tempo & 0xFF));
        }
        ++step;
    }
    body.append("\x00\xFF\x2F\x00", 4);
    return body;
}

QByteArray generate(qint64 size, int tracks) {
    QByteArray bytes("MThd\x00\x00\x00\x06\x00\x01", 10);
    bytes.append(char(tracks >> 8));
    bytes.append(char(tracks & 0xFF));
    bytes.append("\x01\xE0", 2);
    for (int t = 0; t < tracks; ++t) {
        const QByteArray body = trackBody(t, size / tracks);
        bytes.append("MTrk", 4);
        appendUint32(bytes, quint32(body.size()));
        bytes.append(body);
    }
    return bytes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double megabytes(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains("--quick");
    // The reader and writer trace only on errors; the generated file has none.
    const qint64 baseSize = (quick ? 2LL : 10LL) * 1024 * 1024;
    const int tracks = 64;
    const int runs = quick ? 1 : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    const QByteArray input = generate(baseSize, tracks);
    const QString inputPath = dir.filePath("input.mid");
    const QString outputPath = dir.filePath("output.mid");
    if (!writeFile(inputPath, input)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(inputPath));
        return 1;
    }

    QMidiFile file;
    std::vector<double> loadTimes;
    std::vector<double> saveTimes;
    qsizetype events = 0;
    qint64 savedSize = 0;
    for (int run = 0; run < runs; ++run) {
        file.clear(); // deleting the previous events is not part of the load
        QElapsedTimer timer;
        timer.start();
        if (!file.load(inputPath)) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        loadTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        events = file.eventList.size();
        timer.restart();
        if (!file.save(outputPath)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
        saveTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        savedSize = QFile(outputPath).size();
    }
    const double load = median(loadTimes);
    const double save = median(saveTimes);
    std::printf("midifile: %.1f MB, %d tracks, %lld events, %d run(s)%s\n", megabytes(input.size()),
                tracks, static_cast<long long>(events), runs, quick ? " (quick)" : "");
    std::printf("load: median %.3f s, %.1f MB/s, %.2f M events/s\n", load,
                megabytes(input.size()) / load, double(events) / load / 1e6);
    std::printf("save: median %.3f s, %.1f MB/s, %.2f M events/s (%.1f MB written)\n", save,
                megabytes(savedSize) / save, double(events) / save / 1e6, megabytes(savedSize));

    // Load time against size: linear growth keeps the time per MB level.
    for (int factor : {1, 2, 4}) {
        const QByteArray bytes = factor == 1 ? input : generate(baseSize * factor, tracks * factor);
        std::vector<double> times;
        for (int run = 0; run < (quick ? 1 : 3); ++run) {
            file.clear();
            QElapsedTimer timer;
            timer.start();
            file.loadFromData(bytes);
            times.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
        const double seconds = median(times);
        std::printf("load %dx: %.1f MB, %lld events, %.3f s, %.1f ms per MB\n", factor,
                    megabytes(bytes.size()), static_cast<long long>(file.eventList.size()), seconds,
                    seconds * 1000.0 / megabytes(bytes.size()));
    }
    file.clear();
    return 0;
}
