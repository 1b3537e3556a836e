// libFuzzer target over the in-memory MIDI file reader: loads the input,
// checks the model's invariants, runs the time conversions, and writes the
// model and reads it back.
#include <QByteArray>
#include <QSet>
#include <QtGlobal>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "midifile/qmidifile.h"

namespace {

// Aborts instead of returning, so that libFuzzer counts a broken rule as a crash and keeps the
// input; unlike assert, it also works with NDEBUG defined.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Takes the size of the bytes the model was read from, so the same checks serve the fuzzer's input
// and the written file.
void checkModel(const QMidiFile& file, qsizetype inputSize) {
    check(!file.sortDisabled, "sortDisabled is false after load");
    const QSet<int> tracks(file.trackList.cbegin(), file.trackList.cend());
    const QSet<QMidiEvent*> events(file.eventList.cbegin(), file.eventList.cend());
    // A set drops duplicates, so a pointer listed twice makes the sizes differ; clear() would
    // delete such an event twice.
    check(events.size() == file.eventList.size(), "every event once");
    qint64 stored = 0;
    for (qsizetype i = 0; i < file.eventList.size(); ++i) {
        const QMidiEvent* event = file.eventList.at(i);
        if (i > 0)
            check(file.eventList.at(i - 1)->tick <= event->tick, "events sorted by tick");
        check(event->tick >= 0, "ticks not negative");
        check(tracks.contains(event->track), "event track in the track list");
        stored += event->data.size();
    }
    // A payload is copied from bytes the cursor then moves past, and the status byte kept in front
    // of a system-exclusive payload is outweighed by the event's delta bytes, so the sum stays
    // within the input size.
    check(stored <= inputSize, "stored data no larger than the input");
    for (qsizetype i = 0; i < file.tempoEventList.size(); ++i) {
        QMidiEvent* tempo = file.tempoEventList.at(i);
        check(events.contains(tempo), "tempo map within the event list");
        check(tempo->track == 0 && tempo->type == QMidiEvent::Meta && tempo->number == 0x51,
              "tempo map holds track 0 Set Tempo events");
        if (i > 0)
            check(file.tempoEventList.at(i - 1)->tick <= tempo->tick, "tempo map sorted");
    }
}

void runConversions(const QMidiFile& file, const uint8_t* data, size_t size) {
    // The ends of int make tick differences that overflow 32 bits unless they are widened first.
    QList<int> ticks = {0, 1, INT_MAX, INT_MIN, -1};
    if (!file.eventList.isEmpty())
        ticks << file.eventList.last()->tick << file.eventList.at(file.eventList.size() / 2)->tick;
    for (int tick : ticks) {
        const float seconds = file.timeFromTick(tick);
        (void)file.tickFromTime(seconds);
        const float beats = file.beatFromTick(tick);
        (void)file.tickFromBeat(beats);
    }
    // Arbitrary floats, NaN and infinities included, from the input's tail.
    if (size >= sizeof(float)) {
        float value = 0;
        // Copied bytewise because the tail of the input need not be aligned for a float.
        std::memcpy(&value, data + size - sizeof(float), sizeof(float));
        (void)file.tickFromTime(value);
        (void)file.tickFromBeat(value);
    }
}

void discardMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(discardMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QMidiFile file;
    // The result is ignored on purpose: after a failed load the part that was read must still keep
    // every invariant.
    file.loadFromData(input);
    checkModel(file, input.size());
    runConversions(file, data, size);

    QByteArray saved;
    if (file.saveToData(&saved)) {
        // What the writer makes reads back completely, to as many events,
        // and is written again to the same bytes.
        QMidiFile again;
        check(again.loadFromData(saved), "written file reads back completely");
        checkModel(again, saved.size());
        // The counts can match because the reader makes no event the writer would skip: its
        // system-exclusive events hold at least their status byte.
        check(again.eventList.size() == file.eventList.size(), "same number of events");
        check(again.trackList.size() == file.trackList.size(), "same number of tracks");
        QByteArray resaved;
        check(again.saveToData(&resaved), "read-back model writes again");
        // Compared with the first output and not with the input, which may use running status or
        // other forms the writer does not produce.
        check(resaved == saved, "writer's form is a fixed point");
    }
    return 0;
}
