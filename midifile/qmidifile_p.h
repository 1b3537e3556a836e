#pragma once

// What the MIDI file classes share among themselves but do not offer to
// callers.

#include "midifile/qmidifile.h"

struct QMidiFileInternals {
    static QHash<int, int>& endOfTrackTicks(QMidiFile& file) { return file.endOfTrackTicks; }
    static const QHash<int, int>& endOfTrackTicks(const QMidiFile& file) {
        return file.endOfTrackTicks;
    }
};
