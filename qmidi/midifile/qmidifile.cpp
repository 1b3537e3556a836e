/*
 * Keeps a song as a list of events that the file owns, with a second list pointing at the tempo
 * events among them, and converts between ticks, seconds and beats. The create methods fill in an
 * event and pass it to addEvent(), which appends it and sorts by tick unless sortDisabled is set.
 * For PPQ files the time conversions use a table that tempoTable() builds from the tempo list and
 * keeps until that list, its generation or the resolution changes. The ends of loaded tracks are
 * stored apart from the events, so a track can be written longer than its last event.
 */
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"

#include <QMutexLocker>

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
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

// Only track 0 feeds the tempo map: a Set Tempo event on track 1 stays an ordinary event and does
// not affect the conversions.
bool isTempoMapEvent(const QMidiEvent* event) {
    return event->track == 0 && event->type == QMidiEvent::Meta && event->number == 0x51;
}

bool isSmpte(int divisionType) {
    return divisionType == QMidiFile::SMPTE24 || divisionType == QMidiFile::SMPTE25 ||
           divisionType == QMidiFile::SMPTE30DROP || divisionType == QMidiFile::SMPTE30;
}

// Whether a track read from a file still ends at its loaded End of Track:
// while it holds an event at or after the last event loaded on it (a track
// loaded without events keeps it always).
bool keepsLoadedEnd(int lastLoadedTick, qint64 lastTick, bool hasEvents) {
    // With a last loaded tick of 960, a track cut back to an event at 480 loses its loaded end,
    // while one with an event added at 1000 keeps it.
    return lastLoadedTick < 0 || (hasEvents && lastTick >= lastLoadedTick);
}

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

// Orders by ascending tick: true when a comes earlier. Equal ticks give false both ways, which the
// search and the merges below need to keep such events in the order they were added.
bool isGreaterThan(QMidiEvent* a, QMidiEvent* b) {
    return a->tick < b->tick;
}

QMidiFile::QMidiFile() : divisionType(PPQ), resolution(0), fileFormat(1), sortDisabled(false) {
    clear();
}

QMidiFile::~QMidiFile() {
    clear();
}

void QMidiFile::tempoMapChanged() {
    // The kept tempo table is compared with this number. The list's address and size alone would
    // not show that its events were edited or reordered in place.
    ++tempoMapGeneration_;
}

void QMidiFile::clear() {
    tempoMapChanged();
    // The file owns its events, so pointers a caller still holds die here. tempoEventList points
    // at some of the same events and is only emptied; deleting through it too would free them
    // twice.
    qDeleteAll(eventList);
    eventList.clear();
    tempoEventList.clear();
    trackList.clear();
    endOfTrackTicks_.clear();
    lastLoadedEventTicks_.clear();
    divisionType = PPQ;
    resolution = 0;
    fileFormat = 1;
}

int QMidiFile::createTrack() {
    const int track = int(trackList.size());
    trackList.append(track);
    return track;
}

void QMidiFile::removeTrack(int track) {
    trackList.removeOne(track);
    // A removed track's end goes with it: a track made again under the same
    // number ends at its own events.
    if (!trackList.contains(track)) {
        endOfTrackTicks_.remove(track);
        lastLoadedEventTicks_.remove(track);
    }
}

// Takes ownership: the event must come from new and not be in the file yet, since clear() deletes
// every entry.
void QMidiFile::addEvent(int tick, QMidiEvent* event) {
    event->tick = tick;
    eventList.append(event);
    if (isTempoMapEvent(event)) {
        tempoEventList.append(event);
        // sort() counts the change as well, but returns early while sortDisabled is set.
        tempoMapChanged();
    }
    sort();
}

// Hands the event back without deleting it; from here on the caller owns it.
void QMidiFile::removeEvent(QMidiEvent* event) {
    eventList.removeOne(event);
    // Whatever the event has become since it was added: once it leaves the
    // file, the tempo map must not hold it any more.
    tempoEventList.removeOne(event);
    tempoMapChanged();
}

void QMidiFile::sort() {
    // While sorting is off, events stay in the order added. Whoever sets the flag must clear it
    // and call sort() afterwards, as oneTrackPerVoice() does, because trackEndTick() counts on
    // tick order.
    if (sortDisabled)
        return;
    sortEventsByTick(eventList);
    sortEventsByTick(tempoEventList);
    tempoMapChanged();
}

// A stable merge sort over the ascending runs already present, so a nearly sorted list costs
// little. Ticks 0, 10, 5, 7, 3 have runs starting at 0, 2 and 4; the first pass merges the first
// two into 0, 5, 7, 10 and the second brings in the 3.
void sortEventsByTick(QList<QMidiEvent*>& events) {
    const qsizetype count = events.size();
    if (count < 2)
        return;
    // Where each ascending run begins; a sorted list is one run.
    const QMidiEvent* const* view = events.constData();
    std::vector<qsizetype> runs{0};
    for (qsizetype i = 1; i < count; ++i) {
        if (view[i]->tick < view[i - 1]->tick)
            runs.push_back(i);
    }
    if (runs.size() == 1)
        return;
    runs.push_back(count);
    QMidiEvent** data = events.data();
    if (runs.size() == 3 && runs[1] == count - 1) {
        // A sorted list with one event added at its end: move that event
        // behind the events of its tick.
        QMidiEvent* last = data[count - 1];
        // upper_bound finds the first event later than the new one. For 0, 10, 20 and a new 10
        // that is the 20, which moves up one place to give 0, 10, 10, 20.
        QMidiEvent** at = std::upper_bound(data, data + count - 1, last, isGreaterThan);
        std::move_backward(at, data + count - 1, data + count);
        *at = last;
        return;
    }
    // Merge neighbouring runs pairwise until one is left; std::merge takes
    // the first run's event on equal ticks, which keeps the order.
    std::vector<QMidiEvent*> buffer(static_cast<size_t>(count));
    QMidiEvent** from = data;
    QMidiEvent** to = buffer.data();
    while (runs.size() > 2) {
        std::vector<qsizetype> merged;
        merged.reserve(runs.size() / 2 + 2);
        size_t r = 0;
        for (; r + 2 < runs.size(); r += 2) {
            std::merge(from + runs[r], from + runs[r + 1], from + runs[r + 1], from + runs[r + 2],
                       to + runs[r], isGreaterThan);
            merged.push_back(runs[r]);
        }
        // With an odd number of runs the last has no partner. It is copied across all the same,
        // since the next pass reads only the other buffer.
        if (r + 1 < runs.size()) {
            std::copy(from + runs[r], from + runs[r + 1], to + runs[r]);
            merged.push_back(runs[r]);
        }
        merged.push_back(count);
        runs.swap(merged);
        std::swap(from, to);
    }
    // The buffers swap after each pass, so an odd number of passes leaves the result in the spare
    // one.
    if (from != data)
        std::copy(from, from + count, data);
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

// Walks back from the end, so the list must be sorted. A loaded End of Track is not considered,
// and 0 can mean no events as well as a last event at tick 0.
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

// Like the other channel-event methods, stores the values without a range test; channelMessage()
// cuts or refuses bad ones when the event is turned into bytes. The returned pointer stays the
// file's.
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

QMidiEvent* QMidiFile::createPitchWheelEvent(int track, int tick, int voice, int value) {
    QMidiEvent* event = newEvent(track, QMidiEvent::PitchWheel);
    event->voice = voice;
    event->value = value;
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createSysexEvent(int track, int tick, QByteArray data) {
    QMidiEvent* event = newEvent(track, QMidiEvent::SysEx);
    event->data = std::move(data);
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createMetaEvent(int track, int tick, int number, QByteArray data) {
    QMidiEvent* event = newEvent(track, QMidiEvent::Meta);
    // Set before addEvent(), which looks at the number to decide whether the event belongs to the
    // tempo map.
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
        // The test above left only powers of two, so the loop ends. For 6/8 it stops at 3, and the
        // payload is 6, 3, 24, 8.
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
    // 120 beats per minute give 500000 microseconds, stored high byte first as 07 A1 20.
    const float microseconds = 60000000.0f / bpm;
    quint32 value = 0;
    // The comparisons are negated so that NaN, for which each of them is false, is caught here as
    // well.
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
        value = quint32(microseconds);
    }
    QByteArray data(3, '\0');
    data[0] = char((value >> 16) & 0xFF);
    data[1] = char((value >> 8) & 0xFF);
    data[2] = char(value & 0xFF);
    return createMetaEvent(track, tick, 0x51, data);
}

QMidiEvent* QMidiFile::createVoiceEvent(int track, int tick, quint32 message) {
    // setMessage() fills in the type: 0x403C90 becomes a note-on with voice 0, note 60 and
    // velocity 64. A status outside 0x80 to 0xEF leaves the event Invalid, yet it is added.
    QMidiEvent* event = newEvent(track, QMidiEvent::Invalid);
    event->setMessage(message);
    addEvent(tick, event);
    return event;
}

QMidiEvent* QMidiFile::createNote(int track, int startTick, int endTick, int voice, int note,
                                  int velocity, int offVelocity) {
    createNoteOffEvent(track, endTick, voice, note, offVelocity);
    return createNoteOnEvent(track, startTick, voice, note, velocity);
}

// Splits a format 0 file into a new one, which the caller owns, with copies of the events; this
// file is not changed. Other formats give null.
QMidiFile* QMidiFile::oneTrackPerVoice() const {
    if (fileFormat != 0)
        return nullptr;
    auto* file = new QMidiFile;
    file->divisionType = divisionType;
    file->resolution = resolution;
    file->fileFormat = 1;
    file->createTrack();
    file->sortDisabled = true;
    // The song's length as this file would write it: the loaded End of Track
    // of each track that still keeps it. A song whose end the caller removed
    // ends at its events, split or not.
    bool keepsEnd = false;
    int end = 0;
    if (!endOfTrackTicks_.isEmpty()) {
        // The tick of the last event of each track that has a loaded end.
        QHash<int, int> lastTickOfTrack;
        for (auto it = eventList.crbegin();
             it != eventList.crend() && lastTickOfTrack.size() < endOfTrackTicks_.size(); ++it) {
            const int track = (*it)->track;
            if (endOfTrackTicks_.contains(track) && !lastTickOfTrack.contains(track))
                lastTickOfTrack.insert(track, (*it)->tick);
        }
        for (auto it = endOfTrackTicks_.cbegin(); it != endOfTrackTicks_.cend(); ++it) {
            const auto last = lastTickOfTrack.constFind(it.key());
            const bool hasEvents = last != lastTickOfTrack.cend();
            if (keepsLoadedEnd(lastLoadedEventTicks_.value(it.key(), -1),
                               hasEvents ? last.value() : 0, hasEvents)) {
                end = keepsEnd ? std::max(end, it.value()) : it.value();
                keepsEnd = true;
            }
        }
    }
    QHash<int, int> trackOfVoice;
    for (const QMidiEvent* event : eventList) {
        auto* copy = new QMidiEvent(*event);
        if (event->type == QMidiEvent::Meta) {
            // Meta number 3, a track name, goes to track 1, which the first voice met gets; the
            // rest, tempo included, go to track 0, where the tempo map is read from.
            copy->track = event->number == 3 ? 1 : 0;
        } else {
            auto it = trackOfVoice.find(event->voice);
            // Voices get tracks in the order they appear: 9 before 0 gives voice 9 track 1 and
            // voice 0 track 2. SysEx events, whose voice is normally -1, get a track in the same
            // way.
            if (it == trackOfVoice.end())
                it = trackOfVoice.insert(event->voice, file->createTrack());
            copy->track = it.value();
        }
        file->addEvent(event->tick, copy);
    }
    // Every voice track ends where the file did, so the song keeps its length.
    if (keepsEnd) {
        for (int track : file->trackList)
            file->endOfTrackTicks_.insert(track, end);
    }
    file->sortDisabled = false;
    file->sort();
    // Each voice track keeps that end while its last events are there.
    if (keepsEnd) {
        // Every track starts at -1, loaded without events; then the walk in tick order overwrites
        // each entry until the track's last tick remains. It has to follow the sort.
        for (int track : file->trackList)
            file->lastLoadedEventTicks_.insert(track, -1);
        for (const QMidiEvent* event : file->eventList)
            file->lastLoadedEventTicks_.insert(event->track, event->tick);
    }
    return file;
}

// Take a loaded end of 1920 and a last loaded event at 1440: unchanged, the track ends at 1920;
// with an event added at 2000, at 2000; cut back to an event at 960, at 960.
qint64 QMidiFileInternals::endTickToWrite(const QMidiFile& file, int track, qint64 lastTick,
                                          bool hasEvents) {
    const auto end = file.endOfTrackTicks_.constFind(track);
    if (end == file.endOfTrackTicks_.cend())
        return lastTick;
    if (!keepsLoadedEnd(file.lastLoadedEventTicks_.value(track, -1), lastTick, hasEvents))
        return lastTick; // the events at the track's end were removed
    return std::max<qint64>(lastTick, end.value());
}

std::shared_ptr<const QMidiTempoTable> QMidiFileInternals::tempoTable(const QMidiFile& file) {
    if (file.divisionType != QMidiFile::PPQ || file.resolution <= 0)
        return nullptr;
    // The player's thread may ask while another does. The lock guards the kept table, not the
    // event lists, and a caller's shared pointer keeps its table alive after a newer one replaces
    // it.
    QMutexLocker lock(&file.tempoTableLock_);
    const std::shared_ptr<const QMidiTempoTable>& kept = file.tempoTable_;
    if (kept && kept->listData == file.tempoEventList.constData() &&
        kept->listSize == file.tempoEventList.size() &&
        kept->generation == file.tempoMapGeneration_ && kept->resolution == file.resolution)
        return kept;
    auto table = std::make_shared<QMidiTempoTable>();
    table->listData = file.tempoEventList.constData();
    table->listSize = file.tempoEventList.size();
    table->generation = file.tempoMapGeneration_;
    table->resolution = file.resolution;
    // The walk of timeFromTick over the whole map, keeping its state after
    // every tempo event that has a usable value.
    const float ticksPerBeat = float(file.resolution);
    float bpm = 120.0f;
    qint64 previousTick = 0;
    float seconds = 0.0f;
    qint64 lastTick = LLONG_MIN;
    for (const QMidiEvent* event : file.tempoEventList) {
        // Steps out of order cannot be searched by halving; timeFromTick() and tickFromTime() then
        // walk the list themselves.
        if (event->tick < lastTick) {
            table->sorted = false;
            table->steps.clear();
            break;
        }
        lastTick = event->tick;
        const float tempo = event->tempo();
        if (tempo <= 0.0f)
            continue;
        // Charged at the old tempo, so bpm changes only afterwards. With 480 ticks per beat, a
        // change to 60 at tick 960 adds 960 / 480 / 2 = 1 second and leaves the step 960, 1.0, 60.
        seconds += float(event->tick - previousTick) / ticksPerBeat / (bpm / 60.0f);
        bpm = tempo;
        previousTick = event->tick;
        table->steps.push_back({previousTick, seconds, bpm});
    }
    file.tempoTable_ = table;
    return table;
}

// A step at the tick itself is not counted, as its tempo holds only for what follows: with steps
// at 0 and 960, tick 960 gives 1 and tick 961 gives 2.
std::size_t QMidiTempoTable::stepsBefore(int tick) const {
    return std::size_t(std::partition_point(steps.begin(), steps.end(),
                                            [tick](const Step& step) { return step.tick < tick; }) -
                       steps.begin());
}

// applied is a count from stepsBefore(), or one stepped up to the same value as MidiPlayer does;
// with 0, the default of 120 beats per minute from tick 0 holds. After the step 960, 1.0, 60, tick
// 1440 lies at 1 + 480 / 480 / 1 = 2 seconds.
float QMidiTempoTable::secondsAt(int tick, std::size_t applied) const {
    float bpm = 120.0f;
    qint64 previousTick = 0;
    float seconds = 0.0f;
    if (applied > 0) {
        const Step& step = steps[applied - 1];
        bpm = step.bpm;
        previousTick = step.tick;
        seconds = step.seconds;
    }
    return seconds + float(tick - previousTick) / float(resolution) / (bpm / 60.0f);
}

int QMidiTempoTable::tickAt(float seconds) const {
    const auto applied = std::partition_point(
        steps.begin(), steps.end(), [seconds](const Step& step) { return step.seconds < seconds; });
    float bpm = 120.0f;
    qint64 previousTick = 0;
    float previousTime = 0.0f;
    if (applied != steps.begin()) {
        const Step& step = *(applied - 1);
        bpm = step.bpm;
        previousTick = step.tick;
        previousTime = step.seconds;
    }
    // Undoes secondsAt(): for 2.0 seconds and the step 960, 1.0, 60 at 480 ticks per beat this is
    // 1 * 1.0 * 480 = 480, and the result is 1440.
    const float ticks = (bpm / 60.0f) * (seconds - previousTime) * float(resolution);
    return saturatedInt(double(previousTick) + std::trunc(double(ticks)));
}

float QMidiFile::timeFromTick(int tick) const {
    if (divisionType == PPQ) {
        if (resolution <= 0)
            return -1.0f;
        const std::shared_ptr<const QMidiTempoTable> table = QMidiFileInternals::tempoTable(*this);
        if (table->sorted)
            return table->secondsAt(tick, table->stepsBefore(tick));
        // A map out of tick order: walk it as it is.
        const float ticksPerBeat = float(resolution);
        float bpm = 120.0f;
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
        // resolution counts ticks per frame: at 25 frames and 40 ticks each, tick 1000 falls at 1
        // second.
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
        const std::shared_ptr<const QMidiTempoTable> table = QMidiFileInternals::tempoTable(*this);
        if (table->sorted)
            return table->tickAt(seconds);
        const float ticksPerBeat = float(resolution);
        float bpm = 120.0f;
        qint64 previousTick = 0;
        float previousTime = 0.0f;
        for (const QMidiEvent* event : tempoEventList) {
            const float tempo = event->tempo();
            if (tempo <= 0.0f)
                continue;
            const float eventTime =
                previousTime + float(event->tick - previousTick) / ticksPerBeat / (bpm / 60.0f);
            if (!(eventTime < seconds))
                break;
            bpm = tempo;
            previousTick = event->tick;
            previousTime = eventTime;
        }
        const float ticks = (bpm / 60.0f) * (seconds - previousTime) * ticksPerBeat;
        return saturatedInt(double(previousTick) + std::trunc(double(ticks)));
    }
    if (isSmpte(divisionType)) {
        if (resolution <= 0)
            return -1;
        return saturatedInt(double(float(resolution) * seconds) * framesPerSecond(divisionType));
    }
    return -1;
}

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
        return saturatedInt(float(resolution) * beat);
    }
    // The float product rounds before it is truncated: 0.7f * 30 is just under 21 in double but 21
    // in float, and 0.7f is what beatFromTick() gives for tick 21.
    if (divisionType == SMPTE30)
        return saturatedInt(beat * 30.0f);
    if (isSmpte(divisionType))
        return saturatedInt(double(beat) * framesPerSecond(divisionType));
    return -1;
}
