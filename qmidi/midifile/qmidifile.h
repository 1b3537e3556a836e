#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <memory>

#include "midifile/qmidievent.h"

class QFile;

// The content of a MIDI file in memory: every event in time order, the track
// list, the timing division and the file format, with the Standard MIDI File
// reader and writer and the conversions between ticks, seconds and beats.
class QMidiFile {
public:
    enum DivisionType { PPQ = 0, SMPTE24 = -24, SMPTE25 = -25, SMPTE30DROP = -29, SMPTE30 = -30 };

    // Largest file load(QString) accepts; larger ones are refused.
    static constexpr qint64 kMaxFileSize = qint64(256) * 1024 * 1024;
    // Most events a load reads; a file with more is refused while it is read,
    // with the model cleared. It bounds a load's memory: at most about 125
    // bytes per event while loading (the record 72, its pointer in the
    // growing list up to 16, the sort's buffer 8, the smallest payload 32),
    // 1.4 GB, plus the file's bytes and one copy of its payloads: within 2 GB.
    static constexpr qsizetype kMaxEventCount = 11000000;

    QMidiFile();
    ~QMidiFile();

    // The file owns its events: copying it would delete them twice.
    QMidiFile(const QMidiFile&) = delete;
    QMidiFile& operator=(const QMidiFile&) = delete;

    void clear();

    int createTrack();
    void removeTrack(int track);

    void addEvent(int tick, QMidiEvent* event);
    void removeEvent(QMidiEvent* event);
    void sort();

    QList<QMidiEvent*> eventsForTrack(int track) const;
    QList<QMidiEvent*> events(int voice) const;
    // The tick of the track's last event (a track read from a file may end
    // later: the writer keeps that end while the track's last loaded events
    // are there).
    int trackEndTick(int track) const;

    QMidiEvent* createNoteOnEvent(int track, int tick, int voice, int note, int velocity);
    QMidiEvent* createNoteOffEvent(int track, int tick, int voice, int note, int velocity);
    QMidiEvent* createKeyPressureEvent(int track, int tick, int voice, int note, int amount);
    QMidiEvent* createChannelPressureEvent(int track, int tick, int voice, int amount);
    QMidiEvent* createControlChangeEvent(int track, int tick, int voice, int number, int value);
    QMidiEvent* createProgramChangeEvent(int track, int tick, int voice, int number);
    QMidiEvent* createPitchWheelEvent(int track, int tick, int voice, int value);
    QMidiEvent* createSysexEvent(int track, int tick, QByteArray data);
    QMidiEvent* createMetaEvent(int track, int tick, int number, QByteArray data);
    QMidiEvent* createLyricEvent(int track, int tick, QByteArray text);
    QMidiEvent* createMarkerEvent(int track, int tick, QByteArray text);
    QMidiEvent* createTimeSignatureEvent(int track, int tick, int numerator, int denominator);
    QMidiEvent* createTempoEvent(int track, int tick, float bpm);
    QMidiEvent* createVoiceEvent(int track, int tick, quint32 message);
    QMidiEvent* createNote(int track, int startTick, int endTick, int voice, int note, int velocity,
                           int offVelocity);

    // For a format 0 file: a new format 1 file with one track per voice (the
    // caller owns it); null for any other format.
    QMidiFile* oneTrackPerVoice() const;

    // Conversions over the tempo map (PPQ) or the frame rate (SMPTE). A
    // conversion that cannot be made (unknown division, resolution 0, NaN)
    // gives -1. The tempo map's running times are worked out once and kept
    // until addEvent, removeEvent, sort or clear runs, or tempoEventList or
    // the resolution changes: a tempo event changed in place takes effect
    // after one of these.
    float timeFromTick(int tick) const;
    int tickFromTime(float seconds) const;
    float beatFromTick(int tick) const;
    int tickFromBeat(float beat) const;

    // Reads a Standard MIDI File, also one inside a RIFF "RMID" container.
    // True when the whole file was read; on false the events read so far are
    // kept. The model is cleared first in every case.
    bool load(QString fileName);
    bool loadFromData(const QByteArray& bytes);

    // Writes the model as a Standard MIDI File. False, with the target left
    // as it was, when the model cannot be written faithfully or the file
    // cannot be written.
    bool save(QString fileName) const;
    // The same bytes in memory; *bytes is set only on success.
    bool saveToData(QByteArray* bytes) const;

    QList<QMidiEvent*> eventList;
    QList<QMidiEvent*> tempoEventList;
    QList<int> trackList;
    int divisionType;
    int resolution;
    int fileFormat;
    bool sortDisabled;

private:
    friend struct QMidiFileInternals;

    // Throws away the kept running times of the tempo map.
    void tempoMapChanged();

    // The tick of each track's End of Track as the reader found it, by track
    // number, and the tick of the last event the reader made on that track
    // (-1 for none). The writer ends a track no earlier than its loaded end
    // while the track still holds an event at or after that last event, so
    // a song keeps its length; once a caller removes the events at its end,
    // the track ends at what remains. removeTrack forgets a track's entries.
    QHash<int, int> endOfTrackTicks_;
    QHash<int, int> lastLoadedEventTicks_;

    // The tempo map's running times (see the conversions); the lock lets
    // several threads convert at once.
    mutable QMutex tempoTableLock_;
    mutable std::shared_ptr<const struct QMidiTempoTable> tempoTable_;
    quint64 tempoMapGeneration_ = 0;
};

// Orders events by ascending tick, despite its name.
bool isGreaterThan(QMidiEvent* a, QMidiEvent* b);

quint16 read_uint16(QFile* file);
quint32 read_uint32(QFile* file);
void write_uint16(QFile* file, quint16 value);
void write_uint32(QFile* file, quint32 value);
int interpret_int16(uchar* bytes);
int interpret_uint16(uchar* bytes);
quint32 read_variable_length_quantity(QFile* file);
void write_variable_length_quantity(QFile* file, quint32 value);
