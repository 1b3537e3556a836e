// Reader and writer throughput on a generated large Standard MIDI File (many
// tracks, running status, meta and system-exclusive events): median load and
// save time in MB/s and events/s, the load time per MB at 1x, 2x and 4x the
// size (linear growth keeps it level), and the memory a loaded file holds
// per event and a load's peak. The file is 10 MB; --quick makes it 2 MB and
// runs each measurement once.
//
// For a comparison with another library: --write-input PATH writes the
// generated 10 MB file and exits; --input PATH times load and save of that
// file (median of --runs N, default 5) and ends with the line
// "ours: load SECONDS save SECONDS".
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

#include <malloc.h>

#include "midifile/qmidievent_p.h"
#include "midifile/qmidifile.h"
#include "support/midifixtures.h"

// Heap bytes in use, counted by wrapping the C library's allocator (every
// allocation of Qt and of operator new goes through it). Not under the
// address sanitizer, which has an allocator of its own.
#if defined(__SANITIZE_ADDRESS__)
#define BENCH_NO_HEAP_COUNT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BENCH_NO_HEAP_COUNT 1
#endif
#endif

#ifndef BENCH_NO_HEAP_COUNT
namespace {
std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};
} // namespace

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);

namespace {
void counted(void* pointer) {
    if (!pointer)
        return;
    const long long now = heapInUse.fetch_add(static_cast<long long>(malloc_usable_size(pointer))) +
                          static_cast<long long>(malloc_usable_size(pointer));
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
}
void uncounted(void* pointer) {
    if (pointer)
        heapInUse.fetch_sub(static_cast<long long>(malloc_usable_size(pointer)));
}
} // namespace

void* malloc(size_t size) {
    void* pointer = __libc_malloc(size);
    counted(pointer);
    return pointer;
}
void* calloc(size_t count, size_t size) {
    void* pointer = __libc_calloc(count, size);
    counted(pointer);
    return pointer;
}
void* realloc(void* pointer, size_t size) {
    uncounted(pointer);
    void* moved = __libc_realloc(pointer, size);
    counted(moved ? moved : (size ? pointer : nullptr));
    return moved;
}
void* memalign(size_t alignment, size_t size) {
    void* pointer = __libc_memalign(alignment, size);
    counted(pointer);
    return pointer;
}
void* aligned_alloc(size_t alignment, size_t size) {
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    void* pointer = memalign(alignment, size);
    if (!pointer)
        return 12; // ENOMEM
    *out = pointer;
    return 0;
}
void free(void* pointer) {
    uncounted(pointer);
    __libc_free(pointer);
}
}
#endif

namespace {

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

// Median load and save times of the file at path.
bool timeLoadAndSave(const QString& path, const QString& outputPath, int runs, double* load,
                     double* save, qsizetype* events, qint64* savedSize) {
    QMidiFile file;
    std::vector<double> loadTimes;
    std::vector<double> saveTimes;
    for (int run = 0; run < runs; ++run) {
        file.clear(); // deleting the previous events is not part of the load
        QElapsedTimer timer;
        timer.start();
        if (!file.load(path)) {
            std::fprintf(stderr, "load failed\n");
            return false;
        }
        loadTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        *events = file.eventList.size();
        timer.restart();
        if (!file.save(outputPath)) {
            std::fprintf(stderr, "save failed\n");
            return false;
        }
        saveTimes.push_back(double(timer.nsecsElapsed()) / 1e9);
        *savedSize = QFile(outputPath).size();
    }
    *load = median(loadTimes);
    *save = median(saveTimes);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool quick = arguments.contains("--quick");
    const auto option = [&](const char* name) {
        const qsizetype at = arguments.indexOf(QString::fromLatin1(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    // The reader and writer trace only on errors; the generated file has none.
    const qint64 baseSize = (quick ? 2LL : 10LL) * 1024 * 1024;
    const int tracks = 64;
    const int runs = !option("--runs").isEmpty() ? std::max(1, option("--runs").toInt())
                     : quick                     ? 1
                                                 : 5;
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    const QString outputPath = dir.filePath("output.mid");
    qsizetype events = 0;
    qint64 savedSize = 0;
    double load = 0.0;
    double save = 0.0;
    if (!option("--input").isEmpty()) {
        const QString path = option("--input");
        if (!timeLoadAndSave(path, outputPath, runs, &load, &save, &events, &savedSize))
            return 1;
        std::printf("%s: %.1f MB, %lld events, %d run(s)\n", qPrintable(path),
                    megabytes(QFile(path).size()), static_cast<long long>(events), runs);
        std::printf("ours: load %.4f save %.4f\n", load, save);
        return 0;
    }

    const QByteArray input = MidiFixtures::generated(baseSize, tracks);
    const QString inputPath =
        option("--write-input").isEmpty() ? dir.filePath("input.mid") : option("--write-input");
    if (!writeFile(inputPath, input)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(inputPath));
        return 1;
    }
    if (!option("--write-input").isEmpty())
        return 0;

    QMidiFile file;
    if (!timeLoadAndSave(inputPath, outputPath, runs, &load, &save, &events, &savedSize))
        return 1;
    std::printf("midifile: %.1f MB, %d tracks, %lld events, %d run(s)%s\n", megabytes(input.size()),
                tracks, static_cast<long long>(events), runs, quick ? " (quick)" : "");
    std::printf("load: median %.3f s, %.1f MB/s, %.2f M events/s\n", load,
                megabytes(input.size()) / load, double(events) / load / 1e6);
    std::printf("save: median %.3f s, %.1f MB/s, %.2f M events/s (%.1f MB written)\n", save,
                megabytes(savedSize) / save, double(events) / save / 1e6, megabytes(savedSize));

    // Load time against size, with the same 64 tracks growing longer (the
    // merge costs a little more per event with more tracks): linear growth
    // keeps the time per MB level.
    for (int factor : {1, 2, 4}) {
        const QByteArray bytes =
            factor == 1 ? input : MidiFixtures::generated(baseSize * factor, tracks);
        std::vector<double> times;
        for (int run = 0; run < (quick ? 1 : 5); ++run) {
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

#ifndef BENCH_NO_HEAP_COUNT
    // Memory: what a loaded file holds per event (the goal: the event record
    // and its pointer in the list), and the peak while loading, which also
    // holds the file's bytes.
    {
        // The blocks events are carved from are mapped apart from the heap;
        // they only grow during a load, so the peak counts them at their end.
        // A new file: a cleared one keeps its list's capacity.
        file.clear();
        QMidiFile fresh;
        const long long before = heapInUse.load() + static_cast<long long>(qmidiEventBlockBytes());
        heapPeak.store(heapInUse.load());
        if (!fresh.load(inputPath)) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        const long long blocks = static_cast<long long>(qmidiEventBlockBytes());
        const long long held = heapInUse.load() + blocks - before;
        const long long peak = heapPeak.load() + blocks - before;
        const double perEvent = double(held) / double(fresh.eventList.size());
        std::printf("memory after load: %.1f bytes per event (%.1f MB for %lld events, "
                    "sizeof(QMidiEvent) %d)\n",
                    perEvent, megabytes(held), static_cast<long long>(fresh.eventList.size()),
                    int(sizeof(QMidiEvent)));
        std::printf("load peak: %.1f MB, %.2fx the memory after load\n", megabytes(peak),
                    double(peak) / double(held));
    }
    // The worst files a load accepts: as many events as it reads, in the
    // fewest bytes each, read by the merging reader and by the track-by-track
    // one (a data byte above 0x7F sends it there), and with the smallest
    // payloads in two tracks that need sorting, beside a system-exclusive
    // event that fills the file to its size cap. Their peak must stay within
    // the 2 GB budget.
    if (!quick) {
        const qsizetype limit = QMidiFile::kMaxEventCount;
        const auto track = [](const char* first, const char* next, qsizetype repeats,
                              const QByteArray& tail) {
            QByteArray body = QByteArray::fromHex(first);
            const QByteArray repeated = QByteArray::fromHex(next);
            body.reserve(body.size() + repeated.size() * repeats + tail.size());
            for (qsizetype i = 0; i < repeats; ++i)
                body.append(repeated);
            body.append(tail);
            QByteArray chunk("MTrk", 4);
            for (int shift = 24; shift >= 0; shift -= 8)
                chunk.append(char((body.size() >> shift) & 0xFF));
            return chunk + body;
        };
        const QByteArray one = QByteArray::fromHex("4D546864000000060000000100 60");
        const QByteArray two = QByteArray::fromHex("4D546864000000060001000200 60");
        // Each meta event with its status byte: only channel messages leave a
        // running status.
        const QByteArray metas = track("00903CC000FF010141", "00FF010141", limit / 2 - 2, {});
        const qint64 room =
            QMidiFile::kMaxFileSize - two.size() - metas.size() - 8 - (5 + 5 * (limit / 2 - 1)) - 6;
        QByteArray sysex = QByteArray::fromHex("00F0");
        for (int shift = 21; shift >= 0; shift -= 7)
            sysex.append(char(((room >> shift) & 0x7F) | (shift ? 0x80 : 0)));
        sysex.append(QByteArray(qsizetype(room), '\x11'));
        const struct {
            const char* name;
            QByteArray bytes;
        } shapes[] = {
            {"program changes", one + track("00C001", "0002", limit - 1, {})},
            {"program changes, track by track", one + track("00C081", "0002", limit - 1, {})},
            {"one-byte meta events in two tracks, track by track, and a system-exclusive "
             "event to the size cap",
             two + metas + track("00FF010141", "00FF010141", limit / 2 - 2, sysex)},
        };
        for (const auto& shape : shapes) {
            const QString path = dir.filePath("worst.mid");
            if (!writeFile(path, shape.bytes))
                return 1;
            QMidiFile worstFile;
            const long long before =
                heapInUse.load() + static_cast<long long>(qmidiEventBlockBytes());
            heapPeak.store(heapInUse.load());
            QElapsedTimer timer;
            timer.start();
            worstFile.load(path);
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            const long long peak =
                heapPeak.load() + static_cast<long long>(qmidiEventBlockBytes()) - before;
            std::printf("worst file at the event limit, %s: %.1f MB, %lld events, %.2f s, "
                        "peak %.0f MB (budget 2048 MB)\n",
                        shape.name, megabytes(QFile(path).size()),
                        static_cast<long long>(worstFile.eventList.size()), seconds,
                        megabytes(peak));
            QFile::remove(path);
        }
    }
#else
    std::printf("memory: not counted under the address sanitizer\n");
#endif

    // Tick to time with many tempo changes: a conversion's cost against the
    // size of the tempo map (logarithmic keeps it nearly level).
    for (int tempoChanges : {quick ? 10000 : 100000, quick ? 100000 : 1000000}) {
        QMidiFile tempoFile;
        tempoFile.resolution = 480;
        tempoFile.createTrack();
        tempoFile.sortDisabled = true;
        for (int i = 0; i < tempoChanges; ++i)
            tempoFile.createTempoEvent(0, i * 10, float(60 + i % 120));
        tempoFile.sortDisabled = false;
        tempoFile.sort();
        const int calls = 20000;
        quint32 random = 1;
        double sum = 0.0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            random = random * 1103515245u + 12345u;
            const int tick = int((random >> 4) % quint32(tempoChanges * 10));
            sum += tempoFile.timeFromTick(tick);
            sum += tempoFile.tickFromTime(float(i));
        }
        std::printf("timeFromTick + tickFromTime with %d tempo changes: %.2f us per pair "
                    "(checksum %.0f)\n",
                    tempoChanges, double(timer.nsecsElapsed()) / 1e3 / calls, sum);
    }
    file.clear();
    return 0;
}
