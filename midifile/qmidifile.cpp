/*
 * Keeps a song as a list of events sorted by tick and converts between ticks, seconds and beats.
 * The create functions fill in an event and pass it to addEvent, which gives the file ownership,
 * enters track 0 tempo events in the tempo map as well, and sorts both lists. Code that adds many
 * events sets sortDisabled first, then clears it and calls sort() once. The time conversions walk
 * the tempo map from the start and rely on its order; the conversions return -1 where the division
 * type or resolution gives no answer.
 */
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Truncates toward zero and saturates at the ends of int; NaN gives 0 (the
// conversions catch NaN before they get here).
int saturatedInt(double value) {
    if (std::isnan(value))
        return 0;
    // Converting a double outside the range of int is undefined behaviour, so both ends are caught
    // before the cast; infinities end here too.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Decides what changes the speed in timeFromTick and tickFromTime: a tempo event on another track
// stays in eventList but has no effect there.
bool isTempoMapEvent(const QMidiEvent* event) {
    return event->track == 0 && event->type == QMidiEvent::Meta && event->number == 0x51;
}

bool isSmpte(int divisionType) {
    return divisionType == QMidiFile::SMPTE24 || divisionType == QMidiFile::SMPTE25 ||
           divisionType == QMidiFile::SMPTE30DROP || divisionType == QMidiFile::SMPTE30;
}

// Gives 0 for other division types, so callers test isSmpte before they divide by it.
double framesPerSecond(int divisionType) {
    switch (divisionType) {
    case QMidiFile::SMPTE24:
        return 24.0;
    case QMidiFile::SMPTE25:
        return 25.0;
    case QMidiFile::SMPTE30DROP:
        return 29.97;
    case QMidiFile::SMPTE30:
        return 30.0;
    default:
        return 0.0;
    }
}

} // namespace

// Despite its name it orders by ascending tick. The comparison must stay strict: std::stable_sort
// needs that, and it leaves events of equal tick in the order they were added.
bool isGreaterThan(QMidiEvent* a, QMidiEvent* b) {
    return a->tick < b->tick;
}

QMidiFile::QMidiFile() : divisionType(PPQ), resolution(0), fileFormat(1), sortDisabled(false) {
    clear();
}

QMidiFile::~QMidiFile() {
    clear();
}

// Only eventList is deleted, since the tempo map points to the same events. sortDisabled is left
// alone, so a caller that has turned sorting off can clear without turning it on.
void QMidiFile::clear() {
    qDeleteAll(eventList);
    eventList.clear();
    tempoEventList.clear();
    trackList.clear();
    endOfTrackTicks.clear();
    divisionType = PPQ;
    resolution = 0;
    fileFormat = 1;
}

int QMidiFile::createTrack() {
    const int track = int(trackList.size());
    trackList.append(track);
    return track;
}

// Leaves the track's events in eventList; saveToData goes through trackList and so does not write
// them.
void QMidiFile::removeTrack(int track) {
    trackList.removeOne(track);
}

// Takes ownership of the event. Its type, track and number must be set by now, because the tempo
// map is chosen here and a later change does not enter the event in it.
void QMidiFile::addEvent(int tick, QMidiEvent* event) {
    event->tick = tick;
    eventList.append(event);
    if (isTempoMapEvent(event))
        tempoEventList.append(event);
    sort();
}

// Does not delete the event: from here on the caller owns it.
void QMidiFile::removeEvent(QMidiEvent* event) {
    eventList.removeOne(event);
    // Whatever the event has become since it was added: once it leaves the
    // file, the tempo map must not hold it any more.
    tempoEventList.removeOne(event);
}

// Has to run after sortDisabled is cleared, or it returns without doing anything.
void QMidiFile::sort() {
    if (sortDisabled)
        return;
    std::stable_sort(eventList.begin(), eventList.end(), isGreaterThan);
    std::stable_sort(tempoEventList.begin(), tempoEventList.end(), isGreaterThan);
}

QList<QMidiEvent*> QMidiFile::eventsForTrack(int track) const {
    QList<QMidiEvent*> result;
    for (QMidiEvent* event : eventList) {
        if (event->track == track)
            result.append(event);
    }
    return result;
}

QList<QMidiEvent*> QMidiFile::events(int voice) const {
    QList<QMidiEvent*> result;
    for (QMidiEvent* event : eventList) {
        if (event->voice == voice)
            result.append(event);
    }
    return result;
}

// Walks from the back, so the first match is the track's latest event as long as the list is
// sorted. A track without events gives 0, and endOfTrackTicks is not consulted.
int QMidiFile::trackEndTick(int track) const {
    for (auto it = eventList.crbegin(); it != eventList.crend(); ++it) {
        if ((*it)->track == track)
            return (*it)->tick;
    }
    return 0;
}

namespace {

QMidiEvent* newEvent(int track, QMidiEvent::EventType type) {
    auto* event = new QMidiEvent;
    event->type = type;
    event->track = track;
    return event;
}

} // namespace

// Values are stored as given; the writer later keeps the low 4 bits of the voice and the low 7
// bits of note and velocity.
QMidiEvent* QMidiFile::createNoteOnEvent(int track, int tick, int voice, int note, int velocity) {
    QMidiEvent* event = newEvent(track, QMidiEvent::NoteOn);
    event->voice = voice;
    event->note = note;
    event->velocity = velocity;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createNoteOffEvent(int track, int tick, int voice, int note, int velocity) {
    QMidiEvent* event = newEvent(track, QMidiEvent::NoteOff);
    event->voice = voice;
    event->note = note;
    event->velocity = velocity;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createKeyPressureEvent(int track, int tick, int voice, int note,
                                              int amount) {
    QMidiEvent* event = newEvent(track, QMidiEvent::KeyPressure);
    event->voice = voice;
    event->note = note;
    event->amount = amount;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createChannelPressureEvent(int track, int tick, int voice, int amount) {
    QMidiEvent* event = newEvent(track, QMidiEvent::ChannelPressure);
    event->voice = voice;
    event->amount = amount;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createControlChangeEvent(int track, int tick, int voice, int number,
                                                int value) {
    QMidiEvent* event = newEvent(track, QMidiEvent::ControlChange);
    event->voice = voice;
    event->number = number;
    event->value = value;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createProgramChangeEvent(int track, int tick, int voice, int number) {
    QMidiEvent* event = newEvent(track, QMidiEvent::ProgramChange);
    event->voice = voice;
    event->number = number;
    addEvent(tick, event);
    return event;
}

// The value is one 14-bit number, 0 to 16383 with 8192 as the centre; the writer splits it into
// two 7-bit bytes.
QMidiEvent* QMidiFile::createPitchWheelEvent(int track, int tick, int voice, int value) {
    QMidiEvent* event = newEvent(track, QMidiEvent::PitchWheel);
    event->voice = voice;
    event->value = value;
    addEvent(tick, event);
    return event;
}

// The data must begin with the status byte 0xF0 or 0xF7, otherwise saveToData refuses the whole
// file. Empty data is skipped when saving.
QMidiEvent* QMidiFile::createSysexEvent(int track, int tick, QByteArray data) {
    QMidiEvent* event = newEvent(track, QMidiEvent::SysEx);
    event->data = std::move(data);
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createMetaEvent(int track, int tick, int number, QByteArray data) {
    QMidiEvent* event = newEvent(track, QMidiEvent::Meta);
    event->number = number;
    event->data = std::move(data);
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createLyricEvent(int track, int tick, QByteArray text) {
    return createMetaEvent(track, tick, 0x05, std::move(text));
}

QMidiEvent* QMidiFile::createMarkerEvent(int track, int tick, QByteArray text) {
    return createMetaEvent(track, tick, 0x06, std::move(text));
}

QMidiEvent* QMidiFile::createTimeSignatureEvent(int track, int tick, int numerator,
                                                int denominator) {
    QMidiEvent* event = newEvent(track, QMidiEvent::Meta);
    event->number = 0x58;
    event->numerator = numerator;
    event->denominator = denominator;
    // The payload a file stores: numerator, the denominator as a power of
    // two, 24 clocks per metronome click and 8 32nd notes per quarter note.
    // A signature that has no such form keeps an empty payload.
    if (numerator >= 0 && numerator <= 255 && denominator > 0 &&
        (denominator & (denominator - 1)) == 0) {
        // Finds the exponent by shifting: 6/8 gives power 3, since 1 << 3 is 8, and the payload 06
        // 03 18 08 in hexadecimal.
        int power = 0;
        while ((1 << power) != denominator)
            ++power;
        event->data = QByteArray(4, '\0');
        event->data[0] = char(numerator);
        event->data[1] = char(power);
        event->data[2] = char(24);
        event->data[3] = char(8);
    } else {
        qDebug() << "createTimeSignatureEvent: no file form for" << numerator << "/" << denominator;
    }
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createTempoEvent(int track, int tick, float bpm) {
    const float microseconds = 60000000.0f / bpm;
    quint32 value = 0;
    // Both tests are negated so that NaN, for which every comparison is false, lands in this
    // branch too. 16777216 is 2 to the 24th, one more than three bytes hold.
    if (!(bpm > 0.0f) || !(microseconds < 16777216.0f)) {
        // Zero, negative, NaN or so slow that it does not fit 24 bits.
        value = 0xFFFFFF;
        qDebug() << "createTempoEvent: tempo" << bpm << "out of range, clamped to" << value
                 << "microseconds per quarter note";
    } else if (microseconds < 1.0f) {
        value = 1;
        qDebug() << "createTempoEvent: tempo" << bpm << "out of range, clamped to" << value
                 << "microseconds per quarter note";
    } else {
        // Drops the fraction: 120 bpm gives 500000, stored as 07 A1 20, and 130 bpm gives 461538.
        value = quint32(microseconds);
    }
    QByteArray data(3, '\0');
    data[0] = char((value >> 16) & 0xFF);
    data[1] = char((value >> 8) & 0xFF);
    data[2] = char(value & 0xFF);
    return createMetaEvent(track, tick, 0x51, data);
}

// An event whose type is still Invalid after setMessage stays in the list, but saveToData skips
// it.
QMidiEvent* QMidiFile::createVoiceEvent(int track, int tick, quint32 message) {
    QMidiEvent* event = newEvent(track, QMidiEvent::Invalid);
    event->setMessage(message);
    addEvent(tick, event);
    return event;
}

// Returns the note-on event; the note-off is reached through the event list.
QMidiEvent* QMidiFile::createNote(int track, int startTick, int endTick, int voice, int note,
                                  int velocity, int offVelocity) {
    createNoteOffEvent(track, endTick, voice, note, offVelocity);
    return createNoteOnEvent(track, startTick, voice, note, velocity);
}

// Returns null unless the format is 0; otherwise the caller owns the new file. Voices get tracks
// from 1 upwards in the order they first appear.
QMidiFile* QMidiFile::oneTrackPerVoice() const {
    if (fileFormat != 0)
        return nullptr;
    auto* file = new QMidiFile;
    file->divisionType = divisionType;
    file->resolution = resolution;
    file->fileFormat = 1;
    // Track 0 must exist before any voice track, because meta events go there and only tempo
    // events on track 0 enter the tempo map.
    file->createTrack();
    file->sortDisabled = true;
    QHash<int, int> trackOfVoice;
    for (const QMidiEvent* event : eventList) {
        // A copy, since each file deletes its own events.
        auto* copy = new QMidiEvent(*event);
        if (event->type == QMidiEvent::Meta) {
            copy->track = event->number == 3 ? 1 : 0;
        } else {
            auto it = trackOfVoice.find(event->voice);
            if (it == trackOfVoice.end())
                it = trackOfVoice.insert(event->voice, file->createTrack());
            copy->track = it.value();
        }
        file->addEvent(event->tick, copy);
    }
    // Every voice track ends where the file did, so the song keeps its length.
    if (!endOfTrackTicks.isEmpty()) {
        const int end = *std::max_element(endOfTrackTicks.cbegin(), endOfTrackTicks.cend());
        for (int track : file->trackList)
            file->endOfTrackTicks.insert(track, end);
    }
    file->sortDisabled = false;
    file->sort();
    return file;
}

// Adds up the stretches between tempo changes, each at the tempo in force, starting from 120 bpm.
// With resolution 480 and a change to 60 bpm at tick 480, tick 960 gives 0.5 + 1.0 = 1.5 seconds.
float QMidiFile::timeFromTick(int tick) const {
    if (divisionType == PPQ) {
        if (resolution <= 0)
            return -1.0f;
        const float ticksPerBeat = float(resolution);
        float bpm = 120.0f;
        // Held in 64 bits because a tick near INT_MIN minus a positive one does not fit int.
        qint64 previousTick = 0;
        float seconds = 0.0f;
        for (const QMidiEvent* event : tempoEventList) {
            if (event->tick >= tick)
                break;
            const float tempo = event->tempo();
            if (tempo <= 0.0f)
                continue; // a tempo event without a usable value changes nothing
            seconds += float(event->tick - previousTick) / ticksPerBeat / (bpm / 60.0f);
            bpm = tempo;
            previousTick = event->tick;
        }
        return seconds + float(tick - previousTick) / ticksPerBeat / (bpm / 60.0f);
    }
    if (isSmpte(divisionType)) {
        if (resolution <= 0)
            return -1.0f;
        // Resolution times frame rate is ticks per second: at 25 frames and resolution 40, tick
        // 1500 is 1.5 seconds.
        return float(double(float(tick)) / (resolution * framesPerSecond(divisionType)));
    }
    return -1.0f;
}

int QMidiFile::tickFromTime(float seconds) const {
    if (std::isnan(seconds))
        return -1;
    if (divisionType == PPQ) {
        if (resolution <= 0)
            return -1;
        const float ticksPerBeat = float(resolution);
        float bpm = 120.0f;
        qint64 previousTick = 0;
        float previousTime = 0.0f;
        for (const QMidiEvent* event : tempoEventList) {
            const float tempo = event->tempo();
            if (tempo <= 0.0f)
                continue;
            // The stretch up to this event still runs at the old tempo, so its time is worked out
            // before bpm changes.
            const float eventTime =
                previousTime + float(event->tick - previousTick) / ticksPerBeat / (bpm / 60.0f);
            // An event exactly at the wanted time is not applied, just as timeFromTick stops at an
            // event on the wanted tick.
            if (!(eventTime < seconds))
                break;
            bpm = tempo;
            previousTick = event->tick;
            previousTime = eventTime;
        }
        const float ticks = (bpm / 60.0f) * (seconds - previousTime) * ticksPerBeat;
        // Added up in double, so a far or infinite time saturates instead of overflowing. In the
        // example of timeFromTick, 1.5 seconds gives 480 + 480 = 960.
        return saturatedInt(double(previousTick) + std::trunc(double(ticks)));
    }
    if (isSmpte(divisionType)) {
        if (resolution <= 0)
            return -1;
        return saturatedInt(double(float(resolution) * seconds) * framesPerSecond(divisionType));
    }
    return -1;
}

// A beat is a quarter note with PPQ. With SMPTE it is the tick divided by the frame rate, without
// the resolution: at 25 frames, tick 50 is beat 2.
float QMidiFile::beatFromTick(int tick) const {
    if (divisionType == PPQ) {
        if (resolution <= 0)
            return -1.0f;
        return float(tick) / float(resolution);
    }
    if (divisionType == SMPTE30DROP)
        return float(double(tick) / 29.97);
    if (isSmpte(divisionType))
        return float(tick) / float(framesPerSecond(divisionType));
    return -1.0f;
}

int QMidiFile::tickFromBeat(float beat) const {
    if (std::isnan(beat))
        return -1;
    if (divisionType == PPQ) {
        if (resolution <= 0)
            return -1;
        // The fraction of a tick is cut off: 1.999 beats at resolution 480 give 959.
        return saturatedInt(float(resolution) * beat);
    }
    if (divisionType == SMPTE30)
        return saturatedInt(beat * 30.0f);
    if (isSmpte(divisionType))
        return saturatedInt(double(beat) * framesPerSecond(divisionType));
    return -1;
}
