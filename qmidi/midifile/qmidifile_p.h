#pragma once

// What the MIDI file classes share among themselves but do not offer to
// callers.

#include <memory>
#include <vector>

#include "midifile/qmidifile.h"

// The running times of a PPQ tempo map: for each tempo event that has a
// usable value, in map order, the seconds at its tick and the tempo from
// there on, worked out with the same arithmetic as a walk from the start of
// the map. A lookup is then a binary search.
struct QMidiTempoTable {
    struct Step {
        qint64 tick;
        float seconds;
        float bpm;
    };

    // What the table was made from; a change of any of them makes a new one.
    const void* listData = nullptr;
    qsizetype listSize = 0;
    quint64 generation = 0;
    int resolution = 0;
    // False when the map is out of tick order: the conversions then walk it.
    bool sorted = true;
    std::vector<Step> steps;

    // The number of steps that apply before tick.
    std::size_t stepsBefore(int tick) const;
    // Seconds at tick, given the number of steps that apply before it.
    float secondsAt(int tick, std::size_t applied) const;
    int tickAt(float seconds) const;
};

struct QMidiFileInternals {
    static QHash<int, int>& endOfTrackTicks(QMidiFile& file) { return file.endOfTrackTicks_; }
    static const QHash<int, int>& endOfTrackTicks(const QMidiFile& file) {
        return file.endOfTrackTicks_;
    }
    static QHash<int, int>& lastLoadedEventTicks(QMidiFile& file) {
        return file.lastLoadedEventTicks_;
    }
    // The tick at which the writer ends a track whose last event is at
    // lastTick (hasEvents false: the track holds no event): the loaded End
    // of Track while the track still holds an event at or after the last
    // event loaded on it, else the last event's tick.
    static qint64 endTickToWrite(const QMidiFile& file, int track, qint64 lastTick, bool hasEvents);
    // The table of the file's tempo map as it is now; null unless the file
    // is PPQ with a resolution above 0.
    static std::shared_ptr<const QMidiTempoTable> tempoTable(const QMidiFile& file);
    static void tempoMapChanged(QMidiFile& file) { file.tempoMapChanged(); }
    // loadFromData and saveToData; without merging or onePass they read and
    // write track by track only, which the faster ways must match.
    static bool loadFromData(QMidiFile& file, const QByteArray& bytes, bool merging);
    static bool saveToData(const QMidiFile& file, QByteArray* out, bool onePass);
    // The merging reader alone, without the track-by-track reader behind it:
    // false where it hands a file over.
    static bool loadMergingOnly(QMidiFile& file, const QByteArray& bytes);
    // The most events a load reads, kMaxEventCount unless a test lowers it.
    static qsizetype eventLimit();
    static void setEventLimit(qsizetype limit);
};

// Sorts events by ascending tick, keeping the order of events with the same
// tick, as std::stable_sort with isGreaterThan does; ascending runs are
// merged, so a sorted list costs one pass.
void sortEventsByTick(QList<QMidiEvent*>& events);
