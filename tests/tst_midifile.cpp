// MIDI file classes: the event record, the file model and its time
// conversions, the Standard MIDI File reader and writer, and the player.
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include <sys/stat.h>
#include <sys/types.h>

#include "midi/qmidiout.h"
#include "midifile/midiplayer.h"
#include "midifile/qmidievent.h"
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"
#include "support/fakedevice.h"
#include "support/midifixtures.h"
#include "support/tracerecorder.h"

using namespace MidiFixtures;

namespace {

// One event as a line of text: track@tick, kind and members.
QString describe(const QMidiEvent* e) {
    // A fresh event keeps -1 for track and tick, so its line starts with "-1@-1"; the expectations
    // in setMessage_data rely on that.
    const QString at = QStringLiteral("%1@%2 ").arg(e->track).arg(e->tick);
    switch (e->type) {
    case QMidiEvent::NoteOn:
        return at + QStringLiteral("on %1 %2 %3").arg(e->voice).arg(e->note).arg(e->velocity);
    case QMidiEvent::NoteOff:
        return at + QStringLiteral("off %1 %2 %3").arg(e->voice).arg(e->note).arg(e->velocity);
    case QMidiEvent::KeyPressure:
        return at + QStringLiteral("kp %1 %2 %3").arg(e->voice).arg(e->note).arg(e->amount);
    case QMidiEvent::ChannelPressure:
        return at + QStringLiteral("cp %1 %2").arg(e->voice).arg(e->amount);
    case QMidiEvent::ControlChange:
        return at + QStringLiteral("cc %1 %2 %3").arg(e->voice).arg(e->number).arg(e->value);
    case QMidiEvent::ProgramChange:
        return at + QStringLiteral("pc %1 %2").arg(e->voice).arg(e->number);
    case QMidiEvent::PitchWheel:
        return at + QStringLiteral("pw %1 %2").arg(e->voice).arg(e->value);
    case QMidiEvent::Meta:
        // The meta type is printed in decimal and the payload as upper-case hex without
        // separators: a 120 bpm tempo, type 0x51 with bytes 07 A1 20, reads "meta 81 07A120".
        return at + QStringLiteral("meta %1 %2")
                        .arg(e->number)
                        .arg(QString::fromLatin1(e->data.toHex().toUpper()));
    case QMidiEvent::SysEx:
        return at + QStringLiteral("sysex %1").arg(QString::fromLatin1(e->data.toHex().toUpper()));
    default:
        return at + QStringLiteral("invalid");
    }
}

// The lines come in eventList order, so comparing two results checks the sort order as well as the
// content of the events.
QStringList describeAll(const QMidiFile& file) {
    QStringList lines;
    for (const QMidiEvent* e : file.eventList)
        lines << describe(e);
    return lines;
}

// Returns an empty path if the file can't be opened or is written short. The QFile closes as the
// function returns, so the bytes have reached the file by the time the caller uses the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// An unreadable file and an empty file both give an empty array, so callers compare the result
// with bytes they expect to be there.
QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The twelve events that both writerForm() and rmid() must load as. The order matters too: events
// on one tick stand in file order, and the cut-file row in load_data takes the first eleven as its
// expectation.
const QStringList kWriterFormEvents = {
    "0@0 meta 3 54657374", "0@0 meta 81 07A120",       "0@0 pc 0 5",       "0@0 on 0 60 64",
    "0@480 off 0 60 64",   "0@480 cc 0 7 100",         "0@480 pw 0 8192",  "0@480 cp 0 100",
    "0@480 kp 0 60 32",    "0@480 sysex F07E7F0901F7", "0@680 on 1 62 80", "0@17063 off 1 62 64"};

} // namespace

namespace {

// Seconds at a tick by walking the tempo map from its start, as the format
// defines the conversion.
float walkedSeconds(const QMidiFile& file, int tick) {
    // 120 bpm holds until the first usable tempo event, the default of the format for a file
    // without one.
    float bpm = 120.0f;
    // A 64-bit start tick makes the differences below 64-bit as well, so subtracting ticks from
    // the far ends of the int range can't overflow.
    qint64 previousTick = 0;
    float seconds = 0.0f;
    for (const QMidiEvent* event : file.tempoEventList) {
        // A tempo at exactly the asked tick is not applied yet; it would add nothing but a segment
        // of zero length. The walk ends at the first such entry in list order, even if the list is
        // out of tick order.
        if (event->tick >= tick)
            break;
        // tempo() gives -1 for a payload that is too short or zero. Such an entry is passed over
        // without moving previousTick, so the tempo before it covers the ticks on both sides.
        if (event->tempo() <= 0.0f)
            continue;
        // Ticks over resolution gives beats, and beats over beats per second gives seconds. At 480
        // ticks per beat and 60 bpm, ticks 960 to 1920 are 960 / 480 / 1 = 2 s. The segment uses
        // the old bpm, so it must be added before bpm changes.
        seconds += float(event->tick - previousTick) / float(file.resolution) / (bpm / 60.0f);
        bpm = event->tempo();
        previousTick = event->tick;
    }
    // The last segment runs from the last applied tempo to the tick. With 120 bpm at 0, 60 at 960
    // and 240 at 1920, tick 2400 is 1 + 2 + 480 / 480 / 4 = 3.25 s.
    return seconds + float(tick - previousTick) / float(file.resolution) / (bpm / 60.0f);
}

int walkedTick(const QMidiFile& file, float seconds) {
    // The inverse of walkedSeconds: it finds the last tempo change that lies before the given time
    // and converts what is left of the time at that tempo.
    float bpm = 120.0f;
    qint64 previousTick = 0;
    float previousTime = 0.0f;
    for (const QMidiEvent* event : file.tempoEventList) {
        if (event->tempo() <= 0.0f)
            continue;
        // The time of this tempo event, reached at the tempo in force before it. It becomes the
        // start of the next segment if the walk goes on.
        const float eventTime = previousTime + float(event->tick - previousTick) /
                                                   float(file.resolution) / (bpm / 60.0f);
        // The negated comparison also stops the walk when either side is NaN. A tempo change at
        // exactly the asked time is not applied, which matches the rule walkedSeconds has for
        // ticks.
        if (!(eventTime < seconds))
            break;
        bpm = event->tempo();
        previousTick = event->tick;
        previousTime = eventTime;
    }
    // For 3.25 s on a map with 240 bpm from tick 1920 at 3 s, this is 4 * 0.25 * 480 = 480 ticks,
    // and the result is tick 2400.
    const float ticks = (bpm / 60.0f) * (seconds - previousTime) * float(file.resolution);
    // The part after the tempo change is cut to whole ticks before it is added to the start tick.
    // The sum is made in double because a float can't hold every large tick exactly. It has to fit
    // in an int, which the times used in conversionsMatchTheWalk do.
    return int(double(previousTick) + std::trunc(double(ticks)));
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills a table, and the slot without the suffix runs once per row. The class has no fields, so
// every test builds its own models, devices and folders and can run alone.
class TestMidiFile : public QObject {
    Q_OBJECT

private slots:
    // ---- event record
    void newEvent();
    void setMessage_data();
    void setMessage();
    void packing_data();
    void packing();
    void tempo_data();
    void tempo();

    // ---- file model
    void tracks();
    void stableSortAndSelection();
    void sortKeepsOrderOfEqualTicks();
    void tempoMapIsSorted();
    void removeEventLeavesNoTempoEntry();
    void oneTrackPerVoice();
    void createTempoEvent_data();
    void createTempoEvent();
    void timeSignaturePayload();

    // ---- time conversion
    void conversions_data();
    void conversions();
    void conversionsSaturate();
    void conversionsMatchTheWalk();

    // ---- helpers of the format
    void variableLengthQuantity_data();
    void variableLengthQuantity();
    void integers();

    // ---- reader
    void load_data();
    void load();
    void loadKeepsEventsAndSortFlag();
    void smpteCodes_data();
    void smpteCodes();
    void loadFromFile();
    void loadRefusesNonRegularFiles();
    void eventLimit_data();
    void eventLimit();
    void fastPathsMatchTrackByTrack_data();
    void fastPathsMatchTrackByTrack();
    void mergingReaderReadsWellFormedFiles_data();
    void mergingReaderReadsWellFormedFiles();
    void writerMatchesTrackByTrackOnEditedModels();

    // ---- writer
    void writerFormRoundTripsByteForByte();
    void wellFormedFilesRoundTrip_data();
    void wellFormedFilesRoundTrip();
    void channelPressureAndDeltas();
    void saveKeepsEndOfTrack();
    void endOfTrackTicksRoundTrip();
    void editedTracksEndAtTheirEvents_data();
    void editedTracksEndAtTheirEvents();
    void splitTracksEndAtTheirEvents();
    void splitOfAnEditedSongKeepsItsEnd_data();
    void splitOfAnEditedSongKeepsItsEnd();
    void skippedEventsKeepTheDelta();
    void unfaithfulModelsAreRefused_data();
    void unfaithfulModelsAreRefused();
    void saveFailureLeavesTarget();

    // ---- the port's event sender and the player
    void sendEventSendsOnlySystemExclusive();
    void playerStepsThroughEvents();
    void playerFollowsTempoMapFromOneClock();
    void playerClosesPortForEmptyFile();
    void destroyingPlayerStopsLongWait();
};

// ---- event record

void TestMidiFile::newEvent() {
    // -1 marks voice, tick and track as not set. An event of type Invalid packs to 0 and has tempo
    // -1, the same answers that later tests expect from events with nothing to pack and no usable
    // tempo.
    QMidiEvent event;
    QCOMPARE(event.type, QMidiEvent::Invalid);
    QCOMPARE(event.voice, -1);
    QCOMPARE(event.tick, -1);
    QCOMPARE(event.track, -1);
    QVERIFY(event.data.isEmpty());
    QCOMPARE(event.message(), 0u);
    QCOMPARE(event.tempo(), -1.0f);
}

void TestMidiFile::setMessage_data() {
    // A packed message has the status byte in the low 8 bits, the first data byte above it and the
    // second above that. 0x7F3C90 is status 0x90 (note on, voice 0), note 0x3C = 60 and velocity
    // 0x7F = 127.
    QTest::addColumn<quint32>("message");
    QTest::addColumn<QString>("expected"); // describe() of the event, tick and track -1
    QTest::addColumn<quint32>("packed");

    QTest::newRow("note on") << 0x7F3C90u << "-1@-1 on 0 60 127" << 0x7F3C90u;
    // setMessage keeps a note on with velocity 0 as it is. The file reader differs: it turns the
    // same bytes into a note off with velocity 64, as the rows of load_data show.
    QTest::newRow("velocity 0 stays note on") << 0x003C90u << "-1@-1 on 0 60 0" << 0x003C90u;
    QTest::newRow("note off") << 0x403C83u << "-1@-1 off 3 60 64" << 0x403C83u;
    QTest::newRow("key pressure") << 0x203CAFu << "-1@-1 kp 15 60 32" << 0x203CAFu;
    QTest::newRow("control change") << 0x6407B1u << "-1@-1 cc 1 7 100" << 0x6407B1u;
    // Program change and channel pressure have one data byte, so bits 16 to 23 are 0 both going in
    // and coming out.
    QTest::newRow("program change") << 0x0005C2u << "-1@-1 pc 2 5" << 0x0005C2u;
    QTest::newRow("channel pressure") << 0x0064D4u << "-1@-1 cp 4 100" << 0x0064D4u;
    // The pitch value joins two 7-bit halves, low half first: 0x7F + 0x7F * 128 = 16383, the
    // largest there is.
    QTest::newRow("pitch wheel max") << 0x7F7FE5u << "-1@-1 pw 5 16383" << 0x7F7FE5u;
    // Neither a system status (0xF0) nor a byte below 0x80 names a channel message. The event
    // becomes Invalid and packs to 0, not to the number it was given.
    QTest::newRow("system status") << 0x0040F0u << "-1@-1 invalid" << 0u;
    QTest::newRow("data byte") << 0x00003Cu << "-1@-1 invalid" << 0u;
}

void TestMidiFile::setMessage() {
    QFETCH(quint32, message);
    QFETCH(QString, expected);
    QFETCH(quint32, packed);
    // Unpacks the number into the members and packs them again, so a mistake that cancels out in
    // one direction still shows in the members.
    QMidiEvent event;
    event.setMessage(message);
    QCOMPARE(describe(&event), expected);
    QCOMPARE(event.message(), packed);
}

void TestMidiFile::packing_data() {
    // The event type travels through the table as an int, which needs no metatype declaration, and
    // packing() casts it back.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("value");
    QTest::addColumn<quint32>("packed");
    // Pitch wheel: LSB in bits 8-15, MSB in bits 16-23.
    QTest::newRow("pitch centre") << int(QMidiEvent::PitchWheel) << 2 << 8192 << 0x4000E2u;
    // 8320 is 65 * 128 + 0, which puts 0x41 in the high half.
    QTest::newRow("pitch 8320") << int(QMidiEvent::PitchWheel) << 0 << 8320 << 0x4100E0u;
    // Meta and system-exclusive events have payloads of free length that don't fit a packed
    // message, so they give 0 whatever their other members hold.
    QTest::newRow("meta") << int(QMidiEvent::Meta) << 0 << 1 << 0u;
    QTest::newRow("sysex") << int(QMidiEvent::SysEx) << 0 << 1 << 0u;
}

void TestMidiFile::packing() {
    QFETCH(int, type);
    QFETCH(int, voice);
    QFETCH(int, value);
    QFETCH(quint32, packed);
    // The members are set directly, without setMessage, so this checks the packing alone.
    QMidiEvent event;
    event.type = QMidiEvent::EventType(type);
    event.voice = voice;
    event.value = value;
    QCOMPARE(event.message(), packed);
}

void TestMidiFile::tempo_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<float>("tempo");
    const int meta = QMidiEvent::Meta;
    // The payload is a 24-bit count of microseconds per quarter note, high byte first: 0x07A120 =
    // 500000, and 60000000 / 500000 = 120 bpm.
    QTest::newRow("120 bpm") << meta << 0x51 << hex("07A120") << 120.0f;
    QTest::newRow("60 bpm") << meta << 0x51 << hex("0F4240") << 60.0f;
    QTest::newRow("extra bytes ignored") << meta << 0x51 << hex("0F4240FF") << 60.0f;
    // With fewer than three bytes there is no tempo to read, and -1 tells the conversions to pass
    // the event over.
    QTest::newRow("two bytes") << meta << 0x51 << hex("07A1") << -1.0f;
    QTest::newRow("empty") << meta << 0x51 << QByteArray() << -1.0f;
    // Zero microseconds per beat would mean dividing by zero, so it counts as no tempo, like a
    // short payload.
    QTest::newRow("zero") << meta << 0x51 << hex("000000") << -1.0f;
    // The type number and the event kind must both match; the same three bytes under another meta
    // type or in a control change give -1.
    QTest::newRow("other meta") << meta << 0x58 << hex("07A120") << -1.0f;
    QTest::newRow("not meta") << int(QMidiEvent::ControlChange) << 0x51 << hex("07A120") << -1.0f;
}

void TestMidiFile::tempo() {
    QFETCH(int, type);
    QFETCH(int, number);
    QFETCH(QByteArray, data);
    QFETCH(float, tempo);
    QMidiEvent event;
    event.type = QMidiEvent::EventType(type);
    event.number = number;
    event.data = data;
    QCOMPARE(event.tempo(), tempo);
}

// ---- file model

void TestMidiFile::tracks() {
    QMidiFile file;
    QCOMPARE(file.divisionType, int(QMidiFile::PPQ));
    // A new model has no resolution. Until the caller sets one, the PPQ conversions have nothing
    // to divide by and answer -1.
    QCOMPARE(file.resolution, 0);
    QCOMPARE(file.fileFormat, 1);
    // The new track's number is the length of the track list before the call, not the lowest free
    // number. That is why the call after removeTrack(0) gives 1 again, although track 1 is still
    // listed.
    QCOMPARE(file.createTrack(), 0);
    QCOMPARE(file.createTrack(), 1);
    file.createNoteOnEvent(0, 10, 0, 60, 100);
    file.removeTrack(0);
    QCOMPARE(file.trackList, QList<int>{1});
    QCOMPARE(file.eventList.size(), 1); // removing a track leaves its events
    QCOMPARE(file.createTrack(), 1);
    // The end tick is found from the events, so it still answers for track 0, which is no longer
    // listed. A track without events gives 0.
    QCOMPARE(file.trackEndTick(0), 10);
    QCOMPARE(file.trackEndTick(5), 0);
}

void TestMidiFile::stableSortAndSelection() {
    QMidiFile file;
    file.createNoteOnEvent(0, 100, 1, 60, 1);
    file.createNoteOnEvent(1, 100, 2, 61, 2);
    file.createNoteOnEvent(0, 50, 1, 62, 3);
    // createNote adds a pair: a note on at tick 10 with velocity 4 and a note off at tick 200 with
    // velocity 5, both on track 1 and voice 2. It returns the note on.
    QMidiEvent* on = file.createNote(1, 10, 200, 2, 63, 4, 5);
    // The two events on tick 100 stay in the order they were added, though their tracks and voices
    // differ and an earlier event came in after them.
    QCOMPARE(describeAll(file), QStringList({"1@10 on 2 63 4", "0@50 on 1 62 3", "0@100 on 1 60 1",
                                             "1@100 on 2 61 2", "1@200 off 2 63 5"}));
    QCOMPARE(on->type, QMidiEvent::NoteOn);
    QCOMPARE(file.eventsForTrack(0).size(), 2);
    // events() selects by voice across all tracks, while eventsForTrack() selects by track. Voice
    // 2 has the note pair and the note on at tick 100.
    QCOMPARE(file.events(2).size(), 3);
    QCOMPARE(file.trackEndTick(1), 200);

    // 0x3C is no status byte, so the event gets type Invalid. At tick 5 it sorts ahead of the
    // event at tick 10.
    QMidiEvent* voice = file.createVoiceEvent(2, 5, 0x00003Cu);
    QCOMPARE(voice->type, QMidiEvent::Invalid); // added all the same
    QCOMPARE(file.eventList.first(), voice);
}

void TestMidiFile::sortKeepsOrderOfEqualTicks() {
    // Thousands of events on a few ticks, added out of tick order: only a
    // stable sort keeps each tick's events in the order they were added.
    QMidiFile file;
    // With sorting off, adding an event appends it, so the list is in adding order until sort() is
    // called below.
    file.sortDisabled = true;
    const int count = 3000;
    for (int i = 0; i < count; ++i) {
        // 7919 leaves remainder 2 when divided by 13, so the ticks run 0, 2, 4 ... 12, 1, 3 and
        // round again. 3000 events share 13 ticks, about 230 on each, and neighbours in adding
        // order are on different ticks.
        QMidiEvent* event = file.createControlChangeEvent(i % 5, (i * 7919) % 13, 0, 0, 0);
        event->value = i; // the order of adding
    }
    file.sortDisabled = false;
    // Switching the flag back does not reorder the list; the explicit call does.
    file.sort();
    QCOMPARE(file.eventList.size(), count);
    for (int i = 1; i < count; ++i) {
        const QMidiEvent* a = file.eventList.at(i - 1);
        const QMidiEvent* b = file.eventList.at(i);
        // Neighbours must rise by tick, or on one tick by the counter in value. Checking each
        // neighbouring pair is enough to prove the order of the whole list.
        QVERIFY2(
            a->tick < b->tick || (a->tick == b->tick && a->value < b->value),
            qPrintable(QStringLiteral("at %1: %2 before %3").arg(i).arg(describe(a), describe(b))));
    }
    // The same through addEvent's sort on every call.
    QMidiFile added;
    // 31 leaves remainder 3 when divided by 7, so 400 events fall on 7 ticks out of order. The
    // counter goes up to 399 and is read back from value, so this relies on the model keeping
    // values above 127 as given.
    for (int i = 0; i < 400; ++i)
        added.createControlChangeEvent(0, (i * 31) % 7, 0, 0, i);
    for (int i = 1; i < added.eventList.size(); ++i) {
        const QMidiEvent* a = added.eventList.at(i - 1);
        const QMidiEvent* b = added.eventList.at(i);
        QVERIFY(a->tick < b->tick || (a->tick == b->tick && a->value < b->value));
    }
}

void TestMidiFile::tempoMapIsSorted() {
    // Tempo events added latest first, some on one tick: the map is in tick
    // order and keeps the order of adding on a tick.
    QMidiFile file;
    file.resolution = 480;
    // The arguments are track, tick and bpm. The three ticks come in as 1920, 960, 0, so each
    // insertion has to land in front of the entries already there.
    QMidiEvent* fast = file.createTempoEvent(0, 1920, 240.0f);
    QMidiEvent* slow = file.createTempoEvent(0, 960, 60.0f);
    QMidiEvent* overridden = file.createTempoEvent(0, 0, 30.0f);
    QMidiEvent* start = file.createTempoEvent(0, 0, 120.0f);
    // Both tempos on tick 0 stay in the map, 30 bpm before 120. The later one wins, because the
    // earlier one holds for zero ticks.
    QCOMPARE(file.tempoEventList, QList<QMidiEvent*>({overridden, start, slow, fast}));
    // Ticks 0 to 960 at 120 bpm take 1 s, 960 to 1920 at 60 bpm take 2 s, and the last 480 at 240
    // bpm take 0.25 s.
    QCOMPARE(file.timeFromTick(2400), 3.25f);
    QCOMPARE(file.tickFromTime(3.25f), 2400);
    QCOMPARE(file.timeFromTick(1440), 2.0f);
    QCOMPARE(file.tickFromTime(2.0f), 1440);
    // Many tempo changes at once, then one sort.
    QMidiFile many;
    many.resolution = 100;
    many.sortDisabled = true;
    // Each tick gets a tempo that the next one on the same tick overrides.
    for (int i = 99; i >= 0; --i) {
        // If the 30 bpm entries were sorted behind their partners on the same tick, they would
        // hold for whole beats and the total time would come out much longer.
        many.createTempoEvent(0, i * 100, 30.0f);
        // Odd beats run at 60 bpm and even beats at 120. The last entry, at tick 9900, is odd, so
        // 60 bpm stays in force past tick 10000.
        many.createTempoEvent(0, i * 100, i % 2 ? 60.0f : 120.0f);
    }
    many.sortDisabled = false;
    many.sort();
    // 50 beats at 120 and 50 at 60 bpm to tick 10000: 25 s + 50 s, then one
    // more beat at 60.
    QCOMPARE(many.timeFromTick(10100), 76.0f);
    QCOMPARE(many.tickFromTime(76.0f), 10100);
}

void TestMidiFile::removeEventLeavesNoTempoEntry() {
    QMidiFile file;
    file.resolution = 480;
    // A tempo event on track 0 enters the tempo map. The one made next, on track 1, is in
    // eventList alone and has no say in the timing.
    QMidiEvent* tempo = file.createTempoEvent(0, 480, 60.0f);
    QMidiEvent* other = file.createTempoEvent(1, 0, 30.0f);
    QCOMPARE(file.tempoEventList, QList<QMidiEvent*>{tempo});
    // Moved to another track after it entered the tempo map.
    tempo->track = 3;
    // The event's track no longer says that it belongs in the tempo map, so removal has to find
    // the entry by the event itself. An entry left behind would point to freed memory after the
    // delete below.
    file.removeEvent(tempo);
    QVERIFY(!file.eventList.contains(tempo));
    QVERIFY(file.tempoEventList.isEmpty());
    // After removeEvent the caller owns the event and has to delete it.
    delete tempo;
    // With the map empty the default applies: 960 / 480 = 2 beats at 120 bpm is 1 s. At the 30 bpm
    // from track 1 it would be 4 s.
    QCOMPARE(file.timeFromTick(960), 1.0f);
    file.removeEvent(other);
    delete other;
    QVERIFY(file.eventList.isEmpty());
}

void TestMidiFile::oneTrackPerVoice() {
    QMidiFile file;
    // Only a format 0 model can be split; for this one, still in format 1, the answer is a null
    // pointer.
    QVERIFY(file.oneTrackPerVoice() == nullptr); // format 1
    file.fileFormat = 0;
    file.resolution = 96;
    file.createTrack();
    file.createMetaEvent(0, 0, 3, "Song");
    file.createTempoEvent(0, 0, 100.0f);
    // Voice 9 sounds before voice 0. The split numbers its voice tracks by first appearance, so
    // voice 9 becomes track 1 and voice 0 becomes track 2.
    file.createNoteOnEvent(0, 0, 9, 36, 100);
    file.createNoteOnEvent(0, 10, 0, 60, 100);
    file.createNoteOffEvent(0, 20, 9, 36, 64);
    // The split is a new model that the caller owns, hence the scoped pointer.
    QScopedPointer<QMidiFile> split(file.oneTrackPerVoice());
    QVERIFY(split);
    QCOMPARE(split->fileFormat, 1);
    QCOMPARE(split->resolution, 96);
    QCOMPARE(split->trackList, QList<int>({0, 1, 2}));
    // The tempo stays on track 0, where the conversions look for it; 100 bpm is 600000
    // microseconds, 0x0927C0. The name goes to track 1, and each note goes to the track of its
    // voice.
    QCOMPARE(describeAll(*split),
             QStringList({"1@0 meta 3 536F6E67", "0@0 meta 81 0927C0", "1@0 on 9 36 100",
                          "2@10 on 0 60 100", "1@20 off 9 36 64"}));
    QCOMPARE(split->tempoEventList.size(), 1);
    QVERIFY(!split->sortDisabled);
    // The source keeps its five events, so the split holds copies and either model can be deleted
    // on its own.
    QCOMPARE(file.eventList.size(), 5);
}

void TestMidiFile::createTempoEvent_data() {
    QTest::addColumn<float>("bpm");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("120") << 120.0f << hex("07A120");
    QTest::newRow("60") << 60.0f << hex("0F4240");
    // 60000000 / 4 = 15000000 still fits the three payload bytes, whose largest value is 0xFFFFFF
    // = 16777215.
    QTest::newRow("4 fits 24 bits") << 4.0f << hex("E4E1C0"); // 15000000
    // 1 bpm would need 60000000 microseconds, more than three bytes hold, so the slowest tempo
    // that can be stored is used. Zero, negative and NaN input end there as well.
    QTest::newRow("1 too slow") << 1.0f << hex("FFFFFF");
    QTest::newRow("zero") << 0.0f << hex("FFFFFF");
    QTest::newRow("negative") << -90.0f << hex("FFFFFF");
    QTest::newRow("NaN") << std::numeric_limits<float>::quiet_NaN() << hex("FFFFFF");
    // An infinite tempo works out to 0 microseconds, which would read back as no tempo, so the
    // payload stops at 1. 1e9 bpm gives 0.06 and ends at 1 too.
    QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << hex("000001");
    QTest::newRow("too fast") << 1e9f << hex("000001");
}

void TestMidiFile::createTempoEvent() {
    QFETCH(float, bpm);
    QFETCH(QByteArray, data);
    QMidiFile file;
    QMidiEvent* event = file.createTempoEvent(0, 0, bpm);
    QCOMPARE(event->type, QMidiEvent::Meta);
    QCOMPARE(event->number, 0x51);
    QCOMPARE(event->data.toHex(), data.toHex());
    // Whatever bpm is asked for, the stored payload must read back as a usable tempo, so that the
    // time conversions don't pass the event over.
    QVERIFY(event->tempo() > 0.0f);
    QCOMPARE(file.tempoEventList.size(), 1);
}

void TestMidiFile::timeSignaturePayload() {
    QMidiFile file;
    QMidiEvent* sixEight = file.createTimeSignatureEvent(0, 0, 6, 8);
    QCOMPARE(sixEight->numerator, 6);
    QCOMPARE(sixEight->denominator, 8);
    // The second byte is the denominator as a power of two: 8 is 2 to the power of 3, hence 03.
    QCOMPARE(sixEight->data.toHex(), QByteArray("06031808"));
    // 5 is no power of two and can't be written that way. The event is still created, but without
    // a payload.
    QVERIFY(file.createTimeSignatureEvent(0, 0, 3, 5)->data.isEmpty());
}

// ---- time conversion

void TestMidiFile::conversions_data() {
    QTest::addColumn<int>("division");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<bool>("tempoMap");
    QTest::addColumn<int>("tick");
    QTest::addColumn<float>("seconds");
    QTest::addColumn<float>("beats");

    const int ppq = QMidiFile::PPQ;
    // No tempo events: 120 bpm.
    QTest::newRow("ppq 960") << ppq << 480 << false << 960 << 1.0f << 2.0f;
    QTest::newRow("ppq 240") << ppq << 480 << false << 240 << 0.25f << 0.5f;
    // Tempo map of track 0: 120 bpm at 0, 60 bpm at 960, 240 bpm at 1920,
    // and events that change nothing (a tempo on track 1, a short one, a zero
    // one). A tempo at exactly the tick does not apply yet.
    QTest::newRow("map 480") << ppq << 480 << true << 480 << 0.5f << 1.0f;
    QTest::newRow("map 960") << ppq << 480 << true << 960 << 1.0f << 2.0f;
    QTest::newRow("map 1440") << ppq << 480 << true << 1440 << 2.0f << 3.0f;
    QTest::newRow("map 1920") << ppq << 480 << true << 1920 << 3.0f << 4.0f;
    QTest::newRow("map 2400") << ppq << 480 << true << 2400 << 3.25f << 5.0f;
    // 1 s and 2 s for the first two tempos, then 2880 / 480 = 6 beats at 4 per second, 1.5 s. The
    // beats ignore the tempo map: 4800 / 480 = 10.
    QTest::newRow("map 4800") << ppq << 480 << true << 4800 << 4.5f << 10.0f;
    // SMPTE: ticks per frame times frames per second.
    QTest::newRow("smpte25 1000") << int(QMidiFile::SMPTE25) << 40 << false << 1000 << 1.0f
                                  << 40.0f;
    QTest::newRow("smpte25 2000") << int(QMidiFile::SMPTE25) << 40 << false << 2000 << 2.0f
                                  << 80.0f;
    // This row has the tempo map switched on, yet the time is simply 480 / (10 * 24) = 2 s,
    // because SMPTE time does not depend on tempo.
    QTest::newRow("smpte24") << int(QMidiFile::SMPTE24) << 10 << true << 480 << 2.0f << 20.0f;
    QTest::newRow("smpte30") << int(QMidiFile::SMPTE30) << 80 << false << 1200 << 0.5f << 40.0f;
    // Drop frame runs at 29.97 frames per second, not 30 (which would give
    // 1.998 s and 199.8 frames).
    QTest::newRow("smpte30drop") << int(QMidiFile::SMPTE30DROP) << 100 << false << 5994 << 2.0f
                                 << 200.0f;
}

void TestMidiFile::conversions() {
    QFETCH(int, division);
    QFETCH(int, resolution);
    QFETCH(bool, tempoMap);
    QFETCH(int, tick);
    QFETCH(float, seconds);
    QFETCH(float, beats);

    QMidiFile file;
    file.divisionType = division;
    file.resolution = resolution;
    if (tempoMap) {
        file.createTempoEvent(0, 0, 120.0f);
        file.createTempoEvent(0, 960, 60.0f);
        file.createTempoEvent(0, 1920, 240.0f);
        file.createTempoEvent(1, 480, 30.0f);
        file.createMetaEvent(0, 1200, 0x51, hex("07A1"));
        file.createMetaEvent(0, 1300, 0x51, hex("000000"));
        // Six events are created and five enter the map. The one on track 1 is left out, while the
        // short and the zero payload are kept; it is the conversions that pass over those two.
        QCOMPARE(file.tempoEventList.size(), 5);
    }
    QCOMPARE(file.timeFromTick(tick), seconds);
    // Both directions are checked with the same pair of numbers, so each row must convert back to
    // its own tick.
    QCOMPARE(file.tickFromTime(seconds), tick);
    if (division == QMidiFile::PPQ) {
        QCOMPARE(file.beatFromTick(tick), beats);
        QCOMPARE(file.tickFromBeat(beats), tick);
    } else {
        // SMPTE beats are frames: ticks over frames per second.
        const double fps = division == QMidiFile::SMPTE30DROP ? 29.97 : -double(division);
        QCOMPARE(file.beatFromTick(tick), beats);
        // 2 * 29.97 = 59.94 is cut to 59, not rounded. The resolution has no part in the SMPTE
        // beat conversion.
        QCOMPARE(file.tickFromBeat(2.0f), int(2.0 * fps)); // 59 frames at 29.97
    }
}

void TestMidiFile::conversionsSaturate() {
    QMidiFile file;
    // Resolution 0: no conversion that needs it can be made.
    QCOMPARE(file.timeFromTick(100), -1.0f);
    QCOMPARE(file.tickFromTime(1.0f), -1);
    QCOMPARE(file.beatFromTick(100), -1.0f);
    QCOMPARE(file.tickFromBeat(1.0f), -1);
    file.divisionType = QMidiFile::SMPTE25;
    QCOMPARE(file.timeFromTick(100), -1.0f);
    QCOMPARE(file.tickFromTime(1.0f), -1);
    file.divisionType = 7; // no such division
    // The resolution is usable now, so the -1 results that follow come from the unknown division
    // type alone.
    file.resolution = 96;
    QCOMPARE(file.timeFromTick(100), -1.0f);
    QCOMPARE(file.tickFromTime(1.0f), -1);
    QCOMPARE(file.beatFromTick(100), -1.0f);
    QCOMPARE(file.tickFromBeat(1.0f), -1);

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One tempo-based and one frame-based division, since the two take different formulas and each
    // has to respect the limits of int.
    for (int division : {int(QMidiFile::PPQ), int(QMidiFile::SMPTE30DROP)}) {
        file.divisionType = division;
        // Turning a float outside the int range into an int is undefined in C++, so the result has
        // to be limited before the cast. NaN has no nearest tick and gives -1 instead.
        QCOMPARE(file.tickFromTime(1e30f), INT_MAX);
        QCOMPARE(file.tickFromTime(-1e30f), INT_MIN);
        QCOMPARE(file.tickFromTime(inf), INT_MAX);
        QCOMPARE(file.tickFromTime(nan), -1);
        QCOMPARE(file.tickFromBeat(inf), INT_MAX);
        QCOMPARE(file.tickFromBeat(-inf), INT_MIN);
        QCOMPARE(file.tickFromBeat(nan), -1);
    }
    file.divisionType = QMidiFile::PPQ;
    // The largest tick must not overflow on its way to seconds: over 96 ticks per beat, then over
    // 2 beats per second.
    QCOMPARE(file.timeFromTick(INT_MAX), float(INT_MAX) / 96.0f / 2.0f);
}

// ---- helpers of the format

void TestMidiFile::conversionsMatchTheWalk() {
    // Hundreds of tempo changes, some on one tick, some without a usable
    // value: every conversion gives exactly what the walk gives.
    QMidiFile file;
    file.resolution = 96;
    // The seed is fixed, so every run builds the same tempo map and asks for the same ticks, and a
    // failure can be repeated.
    quint32 random = 12345;
    const auto next = [&random](quint32 range) {
        // Unsigned arithmetic wraps at 32 bits, which is well defined. The low 8 bits are dropped
        // because the low bits of such a generator repeat after short periods.
        random = random * 1103515245u + 12345u;
        return (random >> 8) % range;
    };
    file.sortDisabled = true;
    int tick = 0;
    for (int i = 0; i < 600; ++i) {
        // About one step in three does not advance the tick, which puts several tempo changes on
        // one tick. The other steps advance by up to 499.
        tick += int(next(3) == 0 ? 0 : next(500));
        // About one event in ten has a payload of zeros or of two bytes, and neither is a usable
        // tempo. The rest get 20 to 299 bpm.
        if (next(10) == 0)
            file.createMetaEvent(0, tick, 0x51, hex(next(2) ? "000000" : "07A1"));
        else
            file.createTempoEvent(0, tick, float(20 + next(280)));
    }
    file.sortDisabled = false;
    file.sort();
    // Checks random ticks and times first, then the edges at each tempo change. A failing QCOMPARE
    // leaves the lambda, not the test slot, but the test is marked as failed.
    const auto compareAll = [&](int count) {
        for (int i = 0; i < count; ++i) {
            // Ticks up to 1999 past the last tempo event are included, so the open segment at the
            // end of the map is tested as well.
            const int at = int(next(quint32(tick + 2000)));
            QCOMPARE(file.timeFromTick(at), walkedSeconds(file, at));
            // Adding up to about one second moves the time off the exact tick, so the cut to whole
            // ticks is compared too.
            const float seconds = walkedSeconds(file, at) + float(next(1000)) / 997.0f;
            QCOMPARE(file.tickFromTime(seconds), walkedTick(file, seconds));
        }
        for (const QMidiEvent* tempo : file.tempoEventList) {
            // On the tick of a change the old tempo still counts, and one tick later the new one
            // does. An entry that is off by one in a search shows at these two ticks.
            QCOMPARE(file.timeFromTick(tempo->tick), walkedSeconds(file, tempo->tick));
            QCOMPARE(file.timeFromTick(tempo->tick + 1), walkedSeconds(file, tempo->tick + 1));
            const float at = walkedSeconds(file, tempo->tick);
            QCOMPARE(file.tickFromTime(at), walkedTick(file, at));
        }
    };
    compareAll(2000);
    // The kept running times follow every change of the map.
    file.createTempoEvent(0, tick / 2, 33.0f);
    compareAll(200);
    QMidiEvent* removed = file.tempoEventList.at(10);
    // The event leaves both lists before it is deleted. The times after it have to be worked out
    // again without it.
    file.removeEvent(removed);
    delete removed;
    compareAll(200);
    // This changes the public list without calling the model, so the conversions have to notice
    // the change by themselves. The event itself stays in eventList.
    file.tempoEventList.removeLast(); // changed by hand
    compareAll(200);
    // The resolution is a plain member as well, and every kept time depends on it.
    file.resolution = 480;
    compareAll(200);
    // Out of tick order while sorting is off: still the walk's answers.
    file.sortDisabled = true;
    // The tick lies before nearly all the others. Walking in list order gives a segment of
    // negative length if the entry is reached, and the conversions must give the same result.
    file.createTempoEvent(0, 5, 250.0f);
    compareAll(200);
}

// Each byte carries 7 bits, high part first, and every byte but the last has its top bit set. 200
// is 1 * 128 + 72, hence 81 48. The rows sit on both sides of each change in length, up to four
// bytes.
void TestMidiFile::variableLengthQuantity_data() {
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("0") << 0u << hex("00");
    QTest::newRow("0x7F") << 0x7Fu << hex("7F");
    QTest::newRow("0x80") << 0x80u << hex("8100");
    QTest::newRow("200") << 200u << hex("8148");
    QTest::newRow("0x3FFF") << 0x3FFFu << hex("FF7F");
    QTest::newRow("0x4000") << 0x4000u << hex("818000");
    QTest::newRow("0x1FFFFF") << 0x1FFFFFu << hex("FFFF7F");
    QTest::newRow("0x200000") << 0x200000u << hex("81808000");
    QTest::newRow("0x0FFFFFFF") << 0x0FFFFFFFu << hex("FFFFFF7F");
}

void TestMidiFile::variableLengthQuantity() {
    QFETCH(quint32, value);
    QFETCH(QByteArray, encoded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("vlq");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        write_variable_length_quantity(&file, value);
        // The two bytes after the quantity show that the writer added nothing extra and that the
        // reader stopped at the right place.
        write_uint16(&file, 0xABCD); // follows untouched
    }
    QCOMPARE(readFile(path).toHex(), (encoded + hex("ABCD")).toHex());
    QFile file(path);
    // The block above has ended, so the writing QFile is closed and its buffer flushed before the
    // file is opened again.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(read_variable_length_quantity(&file), value);
    QCOMPARE(read_uint16(&file), quint16(0xABCD));

    // The writer encodes deltas the same way.
    QMidiFile midi;
    midi.resolution = 96;
    midi.createTrack();
    midi.createNoteOnEvent(0, int(value), 0, 60, 100);
    QByteArray bytes;
    QVERIFY(midi.saveToData(&bytes));
    // The first delta starts at byte 22: the MThd chunk takes 14 bytes (4 for the name, 4 for the
    // length, 6 of data) and the name and length of MTrk take 8.
    QCOMPARE(bytes.mid(22, encoded.size()).toHex(), encoded.toHex());
    QCOMPARE(bytes.mid(22 + encoded.size(), 3).toHex(), QByteArray("903c64"));
    // And the reader decodes them the same way.
    QVERIFY(midi.loadFromData(bytes));
    QCOMPARE(midi.eventList.first()->tick, int(value));
}

void TestMidiFile::integers() {
    uchar minus[2] = {0xFF, 0xFE};
    // The same two bytes, high byte first, are -2 as a signed number and 65534 as an unsigned one.
    QCOMPARE(interpret_int16(minus), -2);
    QCOMPARE(interpret_uint16(minus), 0xFFFE);
    QTemporaryDir dir;
    const QString path = dir.filePath("ints");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The high byte is written first whatever the byte order of the machine, as the file bytes
        // below confirm.
        write_uint32(&file, 0x01020304u);
        write_uint16(&file, 0xE728);
    }
    QCOMPARE(readFile(path).toHex(), QByteArray("01020304e728"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(read_uint32(&file), 0x01020304u);
    QCOMPARE(read_uint16(&file), quint16(0xE728));
    // At the end: a quantity stops, missing bytes read as 0.
    QCOMPARE(read_variable_length_quantity(&file), 0u);
    QCOMPARE(read_uint32(&file), 0u);
}

// ---- reader

void TestMidiFile::load_data() {
    QTest::addColumn<QByteArray>("bytes");
    // This is the value load returns. False does not mean an empty model: several rows expect
    // false together with the tracks and events that could be read.
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("division");
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("trace"); // a line the load must trace; empty: no line at all

    const int ppq = QMidiFile::PPQ;
    QTest::newRow("format 0, 480 ppq")
        << writerForm() << true << 0 << ppq << 480 << 1 << kWriterFormEvents << QString("");
    // The same song inside a RIFF wrapper loads to the same model, and the wrapper leaves no trace
    // in it.
    QTest::newRow("RMID") << rmid() << true << 0 << ppq << 480 << 1 << kWriterFormEvents
                          << QString("");
    QTest::newRow("running status")
        << runningStatus() << true << 0 << ppq << 96 << 1
        << QStringList({"0@0 on 0 60 64", "0@0 on 0 62 64", "0@96 off 0 60 64", "0@96 off 0 62 64",
                        "0@96 cc 1 64 127", "0@112 cc 1 64 0"})
        << QString("");
    QTest::newRow("velocity 0") << velocityZero() << true << 0 << ppq << 480 << 1
                                << QStringList({"0@0 off 2 69 64"}) << QString("");
    QTest::newRow("two tracks, bytes after end of track")
        << twoTracks() << true << 1 << ppq << 480 << 2
        << QStringList({"0@0 meta 81 0F4240", "0@0 meta 88 04021808", "1@0 meta 3 416263",
                        "1@0 pc 9 0", "1@0 on 9 36 100", "1@96 off 9 36 64"})
        << QString("");
    QTest::newRow("SMPTE 25") << smpte25() << true << 0 << int(QMidiFile::SMPTE25) << 40 << 1
                              << QStringList({"0@0 on 0 60 64", "0@1000 off 0 60 64"})
                              << QString("");
    // 0xE4 is none of the four SMPTE codes, so all 16 bits are the resolution: 0xE428 = 58408
    // ticks per quarter note.
    QTest::newRow("E4 28 is PPQ") << ppqE428() << true << 0 << ppq << 0xE428 << 1
                                  << QStringList({"0@0 on 0 60 64"}) << QString("");
    // If reading fails before the header is complete, the model is left as a cleared one: format
    // 1, PPQ, resolution 0 and no tracks.
    QTest::newRow("wrong RIFF form")
        << wrongRiffForm() << false << 1 << ppq << 0 << 0 << QStringList()
        << QString("QMidiFile::load: RIFF file is not of form type RMID");
    QTest::newRow("not MThd") << writerForm().replace(0, 4, "MThx") << false << 1 << ppq << 0 << 0
                              << QStringList() << QString("QMidiFile::load: no MThd header");
    QTest::newRow("empty") << QByteArray() << false << 1 << ppq << 0 << 0 << QStringList()
                           << QString("QMidiFile::load: no MThd header");
    // 12 of the 14 header bytes are there. The format and track count were within reach, yet none
    // of the header's values are taken over.
    QTest::newRow("header cut") << writerForm().left(12) << false << 1 << ppq << 0 << 0
                                << QStringList()
                                << QString("QMidiFile::load: header is incomplete");
    QTest::newRow("fewer tracks than declared")
        << fewerTracks() << false << 1 << ppq << 480 << 1 << QStringList({"0@0 on 0 60 64"})
        << QString("QMidiFile::load: file ends before track 1");
    // The length declared by a chunk decides where the next one starts, not the place where
    // reading stopped, so damage inside one track does not cost the tracks behind it.
    QTest::newRow("truncated track: next track read at the declared end")
        << truncatedTrack() << false << 1 << ppq << 480 << 2
        << QStringList({"0@0 on 0 60 64", "1@0 pc 0 7"})
        << QString("QMidiFile::load: track 0 ends inside an event");
    QTest::newRow("chunk claims more than the file")
        << chunkPastEnd() << false << 0 << ppq << 480 << 1 << QStringList({"0@0 on 0 60 64"})
        << QString("QMidiFile::load: track 0 claims more bytes than the file has");
    // The last track's chunk claims more bytes than the file has: with its
    // End of Track inside the file the track is whole; without it, not.
    QTest::newRow("chunk claims more, End of Track read")
        << header("0000 0001 01E0") + chunkClaiming("MTrk", 0x100, hex("00 90 3C 40 00 FF2F00"))
        << true << 0 << ppq << 480 << 1 << QStringList({"0@0 on 0 60 64"})
        << QString("QMidiFile::load: track 0 claims more bytes than the file has");
    QTest::newRow("chunk claims more, no End of Track")
        << header("0000 0001 01E0") + chunkClaiming("MTrk", 0x100, hex("00 90 3C 40")) << false << 0
        << ppq << 480 << 1 << QStringList({"0@0 on 0 60 64"})
        << QString("QMidiFile::load: track 0 claims more bytes than the file has");
    // Without the last 7 bytes the twelfth event can't be completed. The eleven before it are
    // kept.
    QTest::newRow("file cut inside an event")
        << writerForm().chopped(7) << false << 0 << ppq << 480 << 1 << kWriterFormEvents.mid(0, 11)
        << QString("QMidiFile::load: track 0 ends inside an event");
    QTest::newRow("declared lengths beyond the input")
        << hugeLengths() << false << 1 << ppq << 480 << 2 << QStringList({"0@0 on 0 60 64"})
        << QString("QMidiFile::load: track 1 ends inside an event");
    // 0x80 loses its top bit and is velocity 0, which makes the note on a note off with velocity
    // 64. In the control change 0x87 becomes 7 and 0xC0 becomes 64; neither byte starts a new
    // message.
    QTest::newRow("data bytes above 0x7F keep their low 7 bits")
        << header("0000 0001 0060") + chunk("MTrk", hex("00 90 3C 80 00 B0 87 C0 00 FF2F00"))
        << true << 0 << ppq << 96 << 1 << QStringList({"0@0 off 0 60 64", "0@0 cc 0 7 64"})
        << QString("QMidiFile::load: track 0 has data bytes above 0x7F; their low 7 bits are kept");
    // Only channel status bytes set the running status: data bytes after a
    // meta or system-exclusive event continue the channel message before it.
    QTest::newRow("running status after a meta event")
        << header("0000 0001 0060") + chunk("MTrk", hex("00 90 3C 40 00 FF 01 01 41 00 3E 40"
                                                        "00 FF2F00"))
        << true << 0 << ppq << 96 << 1
        << QStringList({"0@0 on 0 60 64", "0@0 meta 1 41", "0@0 on 0 62 64"}) << QString("");
    QTest::newRow("running status after a system-exclusive event")
        << header("0000 0001 0060") +
               chunk("MTrk", hex("00 90 3C 40 00 F0 02 01 F7 10 3E 40 00 FF2F00"))
        << true << 0 << ppq << 96 << 1
        << QStringList({"0@0 on 0 60 64", "0@0 sysex F001F7", "0@16 on 0 62 64"}) << QString("");
    QTest::newRow("running status across meta and system-exclusive events")
        << runningStatusAcrossMeta() << true << 0 << ppq << 96 << 1
        << QStringList({"0@0 on 2 60 64", "0@0 meta 1 7070", "0@0 on 2 62 64",
                        "0@48 sysex F07E01F7", "0@96 off 2 60 64", "0@96 meta 3 41",
                        "0@96 off 2 62 64"})
        << QString("");
    // Data bytes before any channel status byte are skipped, also after a
    // meta event.
    QTest::newRow("no running status after a meta event alone")
        << header("0000 0001 0060") + chunk("MTrk", hex("00 FF 01 01 41 00 3C 00 FF2F00")) << true
        << 0 << ppq << 96 << 1 << QStringList({"0@0 meta 1 41"}) << QString("");
    QTest::newRow("zero resolution")
        << zeroResolution() << true << 0 << ppq << 0 << 1
        << QStringList({"0@0 on 0 60 64", "0@480 off 0 60 64"}) << QString("");
    // Both unusable tempos stay in the model as events, with their payloads as read.
    QTest::newRow("short tempo") << shortTempo() << true << 0 << ppq << 480 << 1
                                 << QStringList({"0@0 meta 81 07A1", "0@0 meta 81 000000",
                                                 "0@1000 on 0 60 64"})
                                 << QString("");

    QStringList ticks = {"0@0 on 0 60 64"};
    // Eight steps of the largest delta reach 8 * 268435455 = 2147483640, which still fits an int.
    // The note off comes 7 ticks later, at exactly INT_MAX, and the load fails on what would go
    // beyond it.
    for (int i = 1; i <= 8; ++i)
        ticks << QStringLiteral("0@%1 kp 0 60 1").arg(i * 0x0FFFFFFF);
    ticks << QStringLiteral("0@%1 off 0 60 64").arg(INT_MAX);
    QTest::newRow("past the largest tick")
        << tickOverflow() << false << 0 << ppq << 480 << 1 << ticks
        << QString("QMidiFile::load: track 0 goes past the largest tick");
}

void TestMidiFile::load() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QFETCH(int, format);
    QFETCH(int, division);
    QFETCH(int, resolution);
    QFETCH(int, tracks);
    QFETCH(QStringList, events);
    QFETCH(QString, trace);

    QMidiFile file;
    file.createNoteOnEvent(0, 0, 0, 1, 1); // the model is cleared first
    // The recorder has to exist before the load, because it holds the lines traced from here on.
    TraceRecorder recorder;
    QCOMPARE(file.loadFromData(bytes), complete);
    // An empty expectation is the strict one: the load may trace nothing at all. Otherwise the
    // expected line has to be among the lines, and others may stand beside it.
    if (trace.isEmpty())
        QCOMPARE(recorder.lines(), QStringList());
    else
        QVERIFY2(recorder.contains(trace), qPrintable(recorder.lines().join('\n')));
    QCOMPARE(file.fileFormat, format);
    QCOMPARE(file.divisionType, division);
    QCOMPARE(file.resolution, resolution);
    QCOMPARE(file.trackList.size(), tracks);
    QCOMPARE(describeAll(file), events);
    QVERIFY(!file.sortDisabled);
    // Every tempo entry must be an event of this model. One left from the model before the load
    // would point to a deleted event.
    for (QMidiEvent* tempo : file.tempoEventList)
        QVERIFY(file.eventList.contains(tempo));
}

void TestMidiFile::loadKeepsEventsAndSortFlag() {
    // Two tracks out of time order with each other, the second cut short:
    // every event read is kept and sorted once at the end.
    const QByteArray bytes = header("0001 0003 0060") +
                             chunk("MTrk", hex("60 90 3C 40 00 FF51 03 07A120 00 FF2F00")) +
                             chunk("MTrk", hex("10 C0 01 20 C0 02 7F"));
    // The header declares three tracks and two follow. The second track's deltas 0x10 and 0x20
    // give ticks 16 and 48, both before the first track's events at 96, so events in file order
    // would not be in tick order.
    QMidiFile file;
    file.sortDisabled = true;
    QVERIFY(!file.loadFromData(bytes));
    // The load switches sorting on again even though the caller had switched it off.
    QVERIFY(!file.sortDisabled);
    QCOMPARE(describeAll(file),
             QStringList({"1@16 pc 0 1", "1@48 pc 0 2", "0@96 on 0 60 64", "0@96 meta 81 07A120"}));
    QCOMPARE(file.tempoEventList.size(), 1);
    // The tempo from the first track is in use: 192 / 96 = 2 beats at 120 bpm is 1 s.
    QCOMPARE(file.timeFromTick(192), 1.0f);
}

void TestMidiFile::smpteCodes_data() {
    QTest::addColumn<QByteArray>("division");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("resolution");
    // Every one of the four codes, and first bytes next to them that are
    // ticks per quarter note.
    QTest::newRow("E8 is SMPTE 24") << hex("E850") << int(QMidiFile::SMPTE24) << 0x50;
    QTest::newRow("E7 is SMPTE 25") << hex("E728") << int(QMidiFile::SMPTE25) << 0x28;
    // The code stands for -29, and the type it selects runs at 29.97 frames per second.
    QTest::newRow("E3 is SMPTE 29.97") << hex("E364") << int(QMidiFile::SMPTE30DROP) << 0x64;
    QTest::newRow("E2 is SMPTE 30") << hex("E2FF") << int(QMidiFile::SMPTE30) << 0xFF;
    // For a first byte that is no SMPTE code, both bytes together are the resolution, so it comes
    // out as 0xE950 and not as 0x50.
    QTest::newRow("E9 is PPQ") << hex("E950") << int(QMidiFile::PPQ) << 0xE950;
    QTest::newRow("E6 is PPQ") << hex("E628") << int(QMidiFile::PPQ) << 0xE628;
    QTest::newRow("E5 is PPQ") << hex("E528") << int(QMidiFile::PPQ) << 0xE528;
    QTest::newRow("E1 is PPQ") << hex("E128") << int(QMidiFile::PPQ) << 0xE128;
}

void TestMidiFile::smpteCodes() {
    QFETCH(QByteArray, division);
    QFETCH(int, type);
    QFETCH(int, resolution);
    const QByteArray bytes = chunk("MThd", hex("0000 0001") + division) +
                             chunk("MTrk", hex("00 90 3C 40 83 00 80 3C 40 00 FF2F00"));
    QMidiFile file;
    QVERIFY(file.loadFromData(bytes));
    QCOMPARE(file.divisionType, type);
    QCOMPARE(file.resolution, resolution);
    QByteArray saved;
    QVERIFY(file.saveToData(&saved));
    // Saving must write the same division bytes again, for the frame codes and for the large PPQ
    // values next to them. The delta 83 00 is 3 * 128 = 384 ticks.
    QCOMPARE(saved.toHex(' '), bytes.toHex(' '));
}

void TestMidiFile::loadFromFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = writeFile(dir, "plain.mid", writerForm());
    const QString wrapped = writeFile(dir, "wrapped.rmi", rmid());
    QMidiFile file;
    QVERIFY(file.load(plain));
    QCOMPARE(describeAll(file), kWriterFormEvents);
    QVERIFY(file.load(wrapped));
    QCOMPARE(describeAll(file), kWriterFormEvents);
    // The load fails, but the two events that could be read are in the model, as with
    // loadFromData.
    QVERIFY(!file.load(writeFile(dir, "cut.mid", truncatedTrack())));
    QCOMPARE(file.eventList.size(), 2);
    QVERIFY(!file.sortDisabled);
    // A missing file also clears the model, so no events of the file loaded before remain.
    QVERIFY(!file.load(dir.filePath("missing.mid")));
    QVERIFY(file.eventList.isEmpty());
    QVERIFY(!file.load(QString()));
}

void TestMidiFile::loadRefusesNonRegularFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMidiFile file;
    // A good file is loaded first, so that the empty model after each refusal shows that the
    // refusal cleared it.
    QVERIFY(file.load(writeFile(dir, "ok.mid", writerForm())));
    // A directory, a FIFO nobody writes to (opening it would block) and a
    // file above the size cap are refused without reading.
    QVERIFY(!file.load(dir.path()));
    QVERIFY(file.eventList.isEmpty());
    const QString fifo = dir.filePath("fifo");
    // mkfifo is a POSIX call and takes the path as bytes in the file system's encoding. If load
    // opened this FIFO for reading, the test would hang here, not fail.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!file.load(fifo));
    const QString big = writeFile(dir, "big.mid", writerForm());
    // One byte above the cap. The file begins with a valid song, so its size is the one thing load
    // can object to.
    QVERIFY(QFile::resize(big, QMidiFile::kMaxFileSize + 1)); // sparse
    QVERIFY(!file.load(big));
    QVERIFY(file.eventList.isEmpty());
}

void TestMidiFile::eventLimit_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<int>("extra"); // events beyond the limit
    // The limit is lowered to 1000 for the test; the files hold that many
    // events and `extra` more, in program changes under running status.
    const auto programChanges = [](int count) {
        // The first program change carries its status byte and the others are two bytes each, a
        // delta and a program. The count must be at least 1; 1000 events take 3 + 999 * 2 = 2001
        // bytes.
        return hex("00 C0 01") + hex("00 02").repeated(count - 1);
    };
    const QByteArray head = header("0001 0002 0060");
    // One track with every event, or the events spread over two tracks.
    for (int extra : {0, 1}) {
        QTest::addRow("one track, %d over", extra)
            << header("0000 0001 0060") + chunk("MTrk", programChanges(1000 + extra)) << false
            << extra;
        // 600 and 400 events stay below the limit in each track, so these rows show that the count
        // runs over the whole file.
        QTest::addRow("two tracks, %d over", extra)
            << head + chunk("MTrk", programChanges(600)) +
                   chunk("MTrk", programChanges(400 + extra))
            << false << extra;
        // A data byte above 0x7F early on: read by the track-by-track reader.
        QTest::addRow("track by track, %d over", extra)
            << header("0000 0001 0060") +
                   chunk("MTrk", hex("00 90 3C C0") + programChanges(999 + extra))
            << false << extra;
    }
    QTest::newRow("from a file, 1 over")
        << header("0000 0001 0060") + chunk("MTrk", programChanges(1001)) << true << 1;
    QTest::newRow("meta events, 1 over")
        << header("0000 0001 0060") + chunk("MTrk", hex("00 FF 01 01 41").repeated(1001)) << false
        << 1;
}

void TestMidiFile::eventLimit() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromFile);
    QFETCH(int, extra);
    // Setting the limit affects every load in the process, so the test first makes sure that it
    // starts from the default.
    QCOMPARE(QMidiFileInternals::eventLimit(), QMidiFile::kMaxEventCount);
    QVERIFY(QMidiFile::kMaxEventCount >= 1000000); // above any real file
    QMidiFileInternals::setEventLimit(1000);
    // The QVERIFY and QCOMPARE macros return from the function when they fail. The guard puts the
    // limit back on each way out, so that later tests can load their large inputs.
    const auto restore =
        qScopeGuard([] { QMidiFileInternals::setEventLimit(QMidiFile::kMaxEventCount); });
    TraceRecorder recorder;
    QMidiFile file;
    file.createNoteOnEvent(0, 0, 0, 1, 1);
    bool loaded = false;
    QTemporaryDir dir;
    if (fromFile)
        loaded = file.load(writeFile(dir, "many.mid", bytes));
    else
        loaded = file.loadFromData(bytes);
    const QString trace = QStringLiteral("QMidiFile::load: more than 1000 events");
    // The limit itself is still allowed: all 1000 events are there and nothing is traced about it.
    if (extra == 0) {
        QVERIFY(loaded);
        QCOMPARE(file.eventList.size(), 1000);
        QVERIFY(!recorder.contains(trace));
        return;
    }
    QVERIFY(!loaded);
    QVERIFY2(recorder.contains(trace), qPrintable(recorder.lines().join('\n')));
    // The line may appear once, even when one reader starts the load and another one takes over.
    QCOMPARE(recorder.count(trace), 1);
    // Cleared, as a new file is.
    QVERIFY(file.eventList.isEmpty());
    QVERIFY(file.tempoEventList.isEmpty());
    QVERIFY(file.trackList.isEmpty());
    QCOMPARE(file.resolution, 0);
    QCOMPARE(file.fileFormat, 1);
    QVERIFY(!file.sortDisabled);
}

namespace {

// Everything a load leaves in the model, and the lines it traced.
QStringList loadOutcome(const QByteArray& bytes, bool merging) {
    TraceRecorder recorder;
    QMidiFile file;
    // The last argument chooses whether the merging reader may be used. With false the tracks are
    // read one after the other.
    const bool complete = QMidiFileInternals::loadFromData(file, bytes, merging);
    QStringList outcome = recorder.lines();
    outcome << QStringLiteral("complete %1 format %2 division %3 resolution %4 tracks %5 sort %6")
                   .arg(complete)
                   .arg(file.fileFormat)
                   .arg(file.divisionType)
                   .arg(file.resolution)
                   .arg(QString::number(file.trackList.size()))
                   .arg(file.sortDisabled);
    outcome << describeAll(file);
    // The tempo map is listed by itself, because two loads could agree on the events and still
    // differ in which of them count as tempo changes.
    for (const QMidiEvent* tempo : file.tempoEventList)
        outcome << "tempo " + describe(tempo);
    // The kept End of Track ticks don't show in the events, but they decide how long a saved track
    // is, so the readers must agree on them as well.
    const QHash<int, int>& ends = QMidiFileInternals::endOfTrackTicks(file);
    for (int track : file.trackList)
        outcome << QStringLiteral("end %1 %2 last event %3")
                       .arg(track)
                       .arg(ends.value(track, -1))
                       .arg(QMidiFileInternals::lastLoadedEventTicks(file).value(track, -2));
    return outcome;
}

// The array starts with a known word, so a refused save that touched the output would show up as a
// difference. The traced lines come first, then the result and the bytes.
QStringList saveOutcome(const QMidiFile& file, bool onePass) {
    TraceRecorder recorder;
    QByteArray bytes = "untouched";
    const bool saved = QMidiFileInternals::saveToData(file, &bytes, onePass);
    return recorder.lines() << QString::number(saved) << QString::fromLatin1(bytes.toHex(' '));
}

} // namespace

void TestMidiFile::fastPathsMatchTrackByTrack_data() {
    QTest::addColumn<QByteArray>("bytes");
    for (const Named& fixture : all())
        QTest::newRow(fixture.name) << fixture.bytes;
    // Large enough for many equal ticks across tracks, and every kind of
    // event, in running status too.
    const QByteArray big = generated(200000, 16);
    QTest::newRow("generated") << big;
    // Cut anywhere, or with a byte changed: whatever the merging reader
    // hands over must come out as the track-by-track reader has it.
    const QByteArray small = generated(3000, 3);
    // Length 0 is among the cuts, so the empty input is covered. The step of 7 makes the cuts fall
    // into chunk headers, deltas and events alike.
    for (int length = 0; length < small.size(); length += 7)
        QTest::addRow("generated cut at %d", length) << small.left(length);
    // Starting at 14 leaves the file header whole. Flipping the top bit turns a data byte into a
    // status byte or the reverse, and it also changes chunk names and lengths on the way.
    for (int at = 14; at < small.size(); at += 13) {
        QByteArray changed = small;
        changed[at] = char(quint8(changed[at]) ^ 0x80);
        QTest::addRow("generated with byte %d changed", at) << changed;
    }
}

void TestMidiFile::fastPathsMatchTrackByTrack() {
    QFETCH(QByteArray, bytes);
    // Loads the bytes with both readers and compares everything they leave behind, the traced
    // lines and the result of the load included.
    const QStringList merged = loadOutcome(bytes, true);
    QCOMPARE(merged, loadOutcome(bytes, false));
    QMidiFile file;
    // The result of the load is ignored on purpose of the cut and changed rows: the two writers
    // are compared on whatever model came out.
    file.loadFromData(bytes);
    QCOMPARE(saveOutcome(file, true), saveOutcome(file, false));
}

void TestMidiFile::mergingReaderReadsWellFormedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("writer form") << writerForm();
    QTest::newRow("running status") << runningStatus();
    QTest::newRow("running status across meta events") << runningStatusAcrossMeta();
    QTest::newRow("velocity 0") << velocityZero();
    QTest::newRow("two tracks") << twoTracks();
    QTest::newRow("SMPTE 25") << smpte25();
    QTest::newRow("RMID") << rmid();
    QTest::newRow("short tempo") << shortTempo();
    QTest::newRow("ends after last events") << endsAfterLastEvents();
    QTest::newRow("generated") << generated(50000, 5);
}

// The merging reader reads well-formed files by itself, to the model the
// track-by-track reader makes; a file it handed over would load the same,
// only slower, so the comparison above cannot see that.
void TestMidiFile::mergingReaderReadsWellFormedFiles() {
    QFETCH(QByteArray, bytes);
    TraceRecorder recorder;
    QMidiFile merged;
    // This entry has to succeed with the merging reader alone, so a well-formed file that it gives
    // up on fails here.
    QVERIFY(QMidiFileInternals::loadMergingOnly(merged, bytes));
    QVERIFY(!merged.sortDisabled);
    QMidiFile trackByTrack;
    QVERIFY(QMidiFileInternals::loadFromData(trackByTrack, bytes, false));
    // The recorder has been running during both loads, so neither reader may trace a line for a
    // well-formed file.
    QCOMPARE(recorder.lines(), QStringList());
    QCOMPARE(describeAll(merged), describeAll(trackByTrack));
    QCOMPARE(merged.tempoEventList.size(), trackByTrack.tempoEventList.size());
    QCOMPARE(QMidiFileInternals::endOfTrackTicks(merged),
             QMidiFileInternals::endOfTrackTicks(trackByTrack));
    QCOMPARE(QMidiFileInternals::lastLoadedEventTicks(merged),
             QMidiFileInternals::lastLoadedEventTicks(trackByTrack));
}

void TestMidiFile::writerMatchesTrackByTrackOnEditedModels() {
    QMidiFile file;
    QVERIFY(file.loadFromData(endsAfterLastEvents()));
    file.createNoteOnEvent(7, 20, 0, 60, 100);        // a track not listed
    file.createSysexEvent(2, 5, hex("F0 01 02 F7"));  // into the empty track
    file.createMetaEvent(1, 2000, 6, "past the end"); // after the kept end
    file.removeTrack(0);
    file.createTrack(); // 3 again: listed twice
    // Removing track 0 leaves three entries, so the new track gets number 3, which is in use
    // already. The list now names track 3 twice.
    QCOMPARE(file.trackList, QList<int>({1, 2, 3, 3}));
    // The two writers must agree on this model too: one event on a track that is not listed, one
    // in a track that was empty, and one after a kept end.
    QCOMPARE(saveOutcome(file, true), saveOutcome(file, false));
    QByteArray bytes;
    QVERIFY(file.saveToData(&bytes));
    QMidiFile again;
    QVERIFY(again.loadFromData(bytes));
    // One chunk is written for each entry of the list, so the events of track 3 appear in two
    // chunks. They load as tracks 2 and 3 of the new model.
    QCOMPARE(again.trackList.size(), 4);
    QCOMPARE(again.eventsForTrack(3).size(), 2);
    // Events that the one-pass writer leaves to the track-by-track one.
    file.createSysexEvent(1, 2500, QByteArray()); // skipped with a trace
    QCOMPARE(saveOutcome(file, true), saveOutcome(file, false));
    // Type 0x2F is End of Track. Written in the middle, it would cut the track short on the next
    // load, so the whole save is refused.
    file.createMetaEvent(2, 2600, 0x2F, QByteArray()); // refused
    QCOMPARE(saveOutcome(file, true), saveOutcome(file, false));
    // Large track numbers take the hash.
    QMidiFile wide;
    wide.resolution = 96;
    // The list is set by hand to 1048576 and -5, numbers that can't serve as indexes into a table
    // of ordinary size. The order of the list, not of the numbers, decides the order of the
    // chunks.
    wide.trackList = {1 << 20, -5};
    wide.createNoteOnEvent(-5, 0, 0, 60, 1);
    wide.createNoteOnEvent(1 << 20, 10, 1, 61, 2);
    QCOMPARE(saveOutcome(wide, true), saveOutcome(wide, false));
}

// ---- writer

void TestMidiFile::writerFormRoundTripsByteForByte() {
    QMidiFile file;
    QVERIFY(file.loadFromData(writerForm()));
    QByteArray bytes;
    QVERIFY(file.saveToData(&bytes));
    // Hex text with spaces makes a failed comparison readable as bytes.
    QCOMPARE(bytes.toHex(' '), writerForm().toHex(' '));

    QTemporaryDir dir;
    const QString path = dir.filePath("out.mid");
    QVERIFY(file.save(path));
    QCOMPARE(readFile(path).toHex(' '), writerForm().toHex(' '));
    // RMID comes back as the plain file.
    QVERIFY(file.loadFromData(rmid()));
    QVERIFY(file.save(path));
    QCOMPARE(readFile(path).toHex(' '), writerForm().toHex(' '));
}

void TestMidiFile::wellFormedFilesRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("running status") << runningStatus();
    QTest::newRow("running status across meta events") << runningStatusAcrossMeta();
    QTest::newRow("velocity 0") << velocityZero();
    QTest::newRow("two tracks") << twoTracks();
    QTest::newRow("SMPTE 25") << smpte25();
    QTest::newRow("E4 28 is PPQ") << ppqE428();
    QTest::newRow("RMID") << rmid();
    QTest::newRow("zero resolution") << zeroResolution();
    QTest::newRow("short tempo") << shortTempo();
    // The header chunk declares 8 bytes and the reader has to skip the two it doesn't know. Taking
    // them for the start of a track would lose the note.
    QTest::newRow("header longer than 6")
        << chunk("MThd", hex("0000 0001 0060 ABCD")) + chunk("MTrk", hex("00 90 3C 40 00 FF2F00"));
}

void TestMidiFile::wellFormedFilesRoundTrip() {
    QFETCH(QByteArray, bytes);
    QMidiFile first;
    QVERIFY(first.loadFromData(bytes));
    QByteArray saved;
    QVERIFY(first.saveToData(&saved));
    QMidiFile second;
    QVERIFY(second.loadFromData(saved));
    // The first save may differ from the input, for example because running status is written out
    // in full. What has to stay the same is the model, so the two models are compared.
    QCOMPARE(describeAll(second), describeAll(first));
    QCOMPARE(second.fileFormat, first.fileFormat);
    QCOMPARE(second.divisionType, first.divisionType);
    QCOMPARE(second.resolution, first.resolution);
    QCOMPARE(second.trackList, first.trackList);
    // The writer's form is a fixed point.
    QByteArray again;
    QVERIFY(second.saveToData(&again));
    QCOMPARE(again.toHex(' '), saved.toHex(' '));
}

void TestMidiFile::channelPressureAndDeltas() {
    QMidiFile file;
    file.fileFormat = 0;
    file.divisionType = QMidiFile::SMPTE30;
    file.resolution = 4;
    file.createTrack();
    // Channel pressure has one data byte, so it is written as D3 64. A second byte would be read
    // as the next delta.
    file.createChannelPressureEvent(0, 0, 3, 100);
    // The first byte of the data is the status, F7 here. The writer puts the length between it and
    // the rest: F7 02 43 10.
    file.createSysexEvent(0, 200, hex("F7 43 10"));
    // Voice 17 keeps its low 4 bits and becomes 1, note 200 becomes 200 - 128 = 72 = 0x48, and
    // velocity 300 becomes 300 - 256 = 44 = 0x2C.
    file.createNoteOnEvent(0, 200 + 0x4000, 17, 200, 300); // masked as the format needs
    file.createNoteOffEvent(0, 200 + 0x4000 + 0x3FFF, 1, 60, 0);
    QByteArray bytes;
    QVERIFY(file.saveToData(&bytes));
    QCOMPARE(bytes.toHex(' '), (header("0000 0001 E204") + chunk("MTrk", hex("00 D3 64"
                                                                             "8148 F7 02 43 10"
                                                                             "818000 91 48 2C"
                                                                             "FF7F 81 3C 00"
                                                                             "00 FF2F00")))
                                   .toHex(' '));
}

void TestMidiFile::saveKeepsEndOfTrack() {
    // End of Track 384 ticks after the last event, at tick 480.
    const QByteArray bytes =
        header("0000 0001 0060") + chunk("MTrk", hex("00 90 3C 40 60 80 3C 40 83 00 FF 2F 00"));
    QMidiFile file;
    QVERIFY(file.loadFromData(bytes));
    // The kept end is separate from trackEndTick, which goes by events and does not know about the
    // 384 ticks of silence.
    QCOMPARE(file.trackEndTick(0), 96); // still the last event's tick
    QByteArray saved;
    QVERIFY(file.saveToData(&saved));
    QCOMPARE(saved.toHex(' '), bytes.toHex(' '));
    // An event added after the old end moves the end to it.
    file.createNoteOnEvent(0, 600, 0, 62, 1);
    QVERIFY(file.saveToData(&saved));
    QCOMPARE(saved.toHex(' '),
             (header("0000 0001 0060") +
              chunk("MTrk", hex("00 90 3C 40 60 80 3C 40 83 78 90 3E 01 00 FF 2F 00")))
                 .toHex(' '));
    // A new file ends its tracks at their last events.
    file.clear();
    file.resolution = 96;
    file.createTrack();
    file.createNoteOnEvent(0, 10, 0, 60, 100);
    QVERIFY(file.saveToData(&saved));
    QCOMPARE(saved.toHex(' '),
             (header("0001 0001 0060") + chunk("MTrk", hex("0A 90 3C 64 00 FF 2F 00"))).toHex(' '));
}

void TestMidiFile::endOfTrackTicksRoundTrip() {
    QMidiFile first;
    QVERIFY(first.loadFromData(endsAfterLastEvents()));
    // Each track has its own kept end. Track 0 has one at tick 269568 although its events end at
    // tick 0, as trackEndTick shows below.
    QCOMPARE(QMidiFileInternals::endOfTrackTicks(first),
             (QHash<int, int>{{0, 269568}, {1, 1480}, {2, 1000}, {3, 480}}));
    QCOMPARE(first.trackEndTick(0), 0);
    QCOMPARE(first.trackEndTick(1), 480);
    QByteArray saved;
    QVERIFY(first.saveToData(&saved));
    QCOMPARE(saved.toHex(' '), endsAfterLastEvents().toHex(' '));
    QMidiFile second;
    QVERIFY(second.loadFromData(saved));
    QCOMPARE(describeAll(second), describeAll(first));
    QCOMPARE(QMidiFileInternals::endOfTrackTicks(second),
             QMidiFileInternals::endOfTrackTicks(first));
    // Splitting a format 0 file keeps the song's length on every track.
    QVERIFY(first.loadFromData(header("0000 0001 0060") +
                               chunk("MTrk", hex("00 90 3C 40 00 91 3C 40 83 00 FF 2F 00"))));
    // The song ends at 384. The split has a track for each voice and track 0, which has no events
    // but is as long as the others.
    QScopedPointer<QMidiFile> split(first.oneTrackPerVoice());
    QVERIFY(split->saveToData(&saved));
    QCOMPARE(saved.toHex(' '), (header("0001 0003 0060") + chunk("MTrk", hex("83 00 FF 2F 00")) +
                                chunk("MTrk", hex("00 90 3C 40 83 00 FF 2F 00")) +
                                chunk("MTrk", hex("00 91 3C 40 83 00 FF 2F 00")))
                                   .toHex(' '));
}

namespace {

// Format 1 at 96 PPQ, both tracks ending at tick 3000: a conductor track with
// a marker at 2900, and a note track with notes at 0 to 1000 and 2000 to
// 2900.
QByteArray songEndingAt3000() {
    // The delta 96 54 is 22 * 128 + 84 = 2900, 87 68 is 7 * 128 + 104 = 1000, and 87 04 is 900.
    // The final 64 is 100 and brings both tracks to 3000.
    return header("0001 0002 0060") +
           chunk("MTrk", hex("00 FF51 03 07A120 9654 FF06 01 45 64 FF2F00")) +
           chunk("MTrk", hex("00 90 3C 40 8768 80 3C 40 8768 90 3E 40 8704 80 3E 40 64 FF2F00"));
}

// The End of Track ticks of a saved model, as a load of the saved bytes
// finds them, "track:tick" in track order; both writers must agree.
QString savedEnds(const QMidiFile& file) {
    QByteArray onePass;
    QByteArray trackByTrack;
    // Failures come back as text, so a comparison with the expected ends also prints what went
    // wrong.
    if (!QMidiFileInternals::saveToData(file, &onePass, true) ||
        !QMidiFileInternals::saveToData(file, &trackByTrack, false))
        return "not saved";
    if (onePass != trackByTrack)
        return "writers differ";
    QMidiFile again;
    if (!again.loadFromData(onePass))
        return "not loaded";
    QStringList ends;
    // A model without tracks gives an empty string, which is what the row for the removed track of
    // a split song expects.
    for (int track : again.trackList)
        ends << QStringLiteral("%1:%2").arg(track).arg(
            QMidiFileInternals::endOfTrackTicks(again).value(track, -1));
    return ends.join(' ');
}

// Removes the matching events from the model and frees them. The predicate sees each event before
// it is removed.
void removeEventsWhere(QMidiFile& file, const std::function<bool(const QMidiEvent*)>& doomed) {
    // The loop runs over a copy of the list, because removeEvent changes the model's own list
    // while the loop is under way.
    const QList<QMidiEvent*> events = file.eventList;
    for (QMidiEvent* event : events) {
        if (doomed(event)) {
            // The event must leave the model's lists before it is deleted, or they would hold a
            // pointer to freed memory.
            file.removeEvent(event);
            delete event;
        }
    }
}

} // namespace

void TestMidiFile::editedTracksEndAtTheirEvents_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("ends");
    QTest::newRow("no edit") << "none"
                             << "0:3000 1:3000";
    // Track 0 loses its marker at 2900, so the tempo at tick 0 is all it has and it ends there.
    // Track 1 ends at the note on at 2000.
    QTest::newRow("every event after 2000 removed") << "after 2000"
                                                    << "0:0 1:2000";
    QTest::newRow("an event in the middle removed") << "middle"
                                                    << "0:3000 1:3000";
    QTest::newRow("the last note removed") << "last note"
                                           << "0:3000 1:2000";
    // The last loaded event was at 2900. The new note off at 2500 does not reach that tick, so the
    // kept end no longer holds and the track ends at 2500.
    QTest::newRow("the last note moved earlier") << "last note earlier"
                                                 << "0:3000 1:2500";
    // What counts is the tick, not the event itself: a new event at 2900 stands in for the removed
    // one and the end at 3000 stays.
    QTest::newRow("the last note replaced at its tick") << "last note replaced"
                                                        << "0:3000 1:3000";
    QTest::newRow("every event removed") << "all"
                                         << "0:0 1:0";
    // The new track reaches 2950, past the old last event at 2900. If the old end had survived the
    // removal, the track would end at 3000.
    QTest::newRow("a track removed and made again") << "track again"
                                                    << "0:3000 1:2950";
    QTest::newRow("a track removed") << "track removed"
                                     << "0:3000";
}

// A track keeps the end it was loaded with while it holds an event at or
// after its last loaded event; once the events at its end are gone, it ends
// at what remains, and a removed track's end goes with it.
void TestMidiFile::editedTracksEndAtTheirEvents() {
    QFETCH(QString, edit);
    QFETCH(QString, ends);
    QMidiFile file;
    QVERIFY(file.loadFromData(songEndingAt3000()));
    if (edit == "none") {
        QByteArray saved;
        QVERIFY(file.saveToData(&saved));
        QCOMPARE(saved.toHex(' '), songEndingAt3000().toHex(' '));
    } else if (edit == "after 2000") {
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->tick > 2000; });
        QByteArray saved;
        QVERIFY(file.saveToData(&saved));
        // The bytes are compared as well as the ends: both tracks close with a delta of 0 before
        // End of Track.
        QCOMPARE(saved.toHex(' '),
                 (header("0001 0002 0060") + chunk("MTrk", hex("00 FF51 03 07A120 00 FF2F00")) +
                  chunk("MTrk", hex("00 90 3C 40 8768 80 3C 40 8768 90 3E 40 00 FF2F00")))
                     .toHex(' '));
    } else if (edit == "middle") {
        // Only track 1 has an event at tick 1000, and each track's last event stays, so both ends
        // stay at 3000.
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->tick == 1000; });
    } else if (edit == "last note") {
        removeEventsWhere(file,
                          [](const QMidiEvent* e) { return e->track == 1 && e->tick == 2900; });
    } else if (edit == "last note earlier") {
        removeEventsWhere(file,
                          [](const QMidiEvent* e) { return e->track == 1 && e->tick == 2900; });
        file.createNoteOffEvent(1, 2500, 0, 62, 64);
    } else if (edit == "last note replaced") {
        removeEventsWhere(file,
                          [](const QMidiEvent* e) { return e->track == 1 && e->tick == 2900; });
        file.createNoteOffEvent(1, 2900, 0, 62, 64);
    } else if (edit == "all") {
        removeEventsWhere(file, [](const QMidiEvent*) { return true; });
    } else if (edit == "track again" || edit == "track removed") {
        // Removing a track leaves its events in the model, so they are removed in a second step.
        file.removeTrack(1);
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->track == 1; });
        if (edit == "track again") {
            QCOMPARE(file.createTrack(), 1);
            // Its events reach past the old track's last event, not its end.
            file.createNote(1, 0, 2950, 0, 60, 100, 64);
        }
    }
    QCOMPARE(savedEnds(file), ends);
}

// The voice tracks of a split file end where the file did while they hold
// their last events, and at what remains once those are removed.
void TestMidiFile::splitTracksEndAtTheirEvents() {
    QMidiFile file;
    // Voice 0 sounds from 0 to 192 and voice 1 from 0 to 96. End of Track comes 384 ticks after
    // the last event, at 576.
    QVERIFY(file.loadFromData(header("0000 0001 0060") +
                              chunk("MTrk", hex("00 90 3C 40 00 91 3C 40 60 81 3C 40 60 80 3C 40"
                                                "83 00 FF 2F 00"))));
    QScopedPointer<QMidiFile> split(file.oneTrackPerVoice());
    QCOMPARE(savedEnds(*split), QString("0:576 1:576 2:576"));
    // Track 1 holds voice 0. Without its note off at 192 the note on at 0 is all that remains, so
    // this track ends at 0 while the other two are unaffected.
    removeEventsWhere(*split, [](const QMidiEvent* e) { return e->track == 1 && e->tick == 192; });
    QCOMPARE(savedEnds(*split), QString("0:576 1:0 2:576"));
}

void TestMidiFile::splitOfAnEditedSongKeepsItsEnd_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("songEnds");
    QTest::addColumn<QString>("splitEnds");
    QTest::newRow("no edit") << "none"
                             << "0:576"
                             << "0:576 1:576 2:576";
    QTest::newRow("an event in the middle removed") << "middle"
                                                    << "0:576"
                                                    << "0:576 1:576 2:576";
    // The note off of voice 0 at 192 was the song's last event. The song then ends at 96, and each
    // voice track ends at its own last event, 0 for voice 0 and 96 for voice 1.
    QTest::newRow("the song's last event removed") << "last"
                                                   << "0:96"
                                                   << "0:0 1:0 2:96";
    QTest::newRow("every event after 0 removed") << "after 0"
                                                 << "0:0"
                                                 << "0:0 1:0 2:0";
    // Voice 3 is new and gets track 3, which ends at its event at 1000. The other tracks keep the
    // loaded end of 576.
    QTest::newRow("an event added after the end") << "added"
                                                  << "0:1000"
                                                  << "0:576 1:576 2:576 3:1000";
    // Removing the track leaves no chunk to save, but its events are still in the model. The split
    // is made from them, and its tracks end at those events because the loaded end went with the
    // track.
    QTest::newRow("the track removed") << "track removed"
                                       << ""
                                       << "0:0 1:192 2:96";
}

// A split file is as long as the song it was made from: the loaded end while
// the song keeps it, the events' end once the caller removed the song's last
// events or its track.
void TestMidiFile::splitOfAnEditedSongKeepsItsEnd() {
    QFETCH(QString, edit);
    QFETCH(QString, songEnds);
    QFETCH(QString, splitEnds);
    QMidiFile file;
    // Notes on voices 0 and 1; the last event at 192, End of Track at 576.
    QVERIFY(file.loadFromData(header("0000 0001 0060") +
                              chunk("MTrk", hex("00 90 3C 40 00 91 3C 40 60 81 3C 40 60 80 3C 40"
                                                "83 00 FF 2F 00"))));
    if (edit == "middle")
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->tick == 96; });
    else if (edit == "last")
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->tick == 192; });
    else if (edit == "after 0")
        removeEventsWhere(file, [](const QMidiEvent* e) { return e->tick > 0; });
    else if (edit == "added")
        file.createNoteOnEvent(0, 1000, 3, 60, 100);
    else if (edit == "track removed")
        file.removeTrack(0);
    QCOMPARE(savedEnds(file), songEnds);
    // The split is made after the edit, so it has to take the end that the song has now and not
    // the one it was loaded with.
    QScopedPointer<QMidiFile> split(file.oneTrackPerVoice());
    QCOMPARE(savedEnds(*split), splitEnds);
}

void TestMidiFile::skippedEventsKeepTheDelta() {
    QMidiFile file;
    file.resolution = 96;
    file.createTrack();
    file.createNoteOnEvent(0, 0, 0, 60, 100);
    // An event of type Invalid has nothing that could be written. Its track is set so that the
    // writer meets it among the events of track 0.
    auto* invalid = new QMidiEvent;
    invalid->track = 0;
    file.addEvent(100, invalid);
    // A system-exclusive event without data has no status byte either, so it is skipped in the
    // same way.
    file.createSysexEvent(0, 150, QByteArray());
    file.createNoteOffEvent(0, 200, 0, 60, 64);
    auto* last = new QMidiEvent;
    last->track = 0;
    file.addEvent(300, last);
    for (int tick : {100, 150, 300})
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(
                QStringLiteral("QMidiFile::save: skipping an event without content at tick %1")
                    .arg(tick)));
    QByteArray bytes;
    QVERIFY(file.saveToData(&bytes));
    // Deltas count from the last event written; End of Track keeps the
    // track's length.
    QCOMPARE(bytes.toHex(' '),
             (header("0001 0001 0060") + chunk("MTrk", hex("00 90 3C 64 8148 80 3C 40 64 FF2F00")))
                 .toHex(' '));
}

void TestMidiFile::unfaithfulModelsAreRefused_data() {
    QTest::addColumn<QString>("what");
    // The data has to start with the status byte, because the writer takes it from there.
    QTest::newRow("sysex without status byte") << "sysex";
    QTest::newRow("meta type 0x2F") << "eot";
    // A meta type has 7 bits. Without its top bit 0xAF is 0x2F, so it would be written as End of
    // Track.
    QTest::newRow("meta type 0xAF") << "eot-high";
    QTest::newRow("delta above 0x0FFFFFFF") << "delta";
    QTest::newRow("end of track delta above 0x0FFFFFFF") << "end-delta";
    QTest::newRow("negative tick") << "negative";
    QTest::newRow("out of tick order") << "order";
    // The header counts tracks in 16 bits, so 65535 is the most it can declare.
    QTest::newRow("65536 tracks") << "tracks";
    // 0xE7 in the first byte is the code for 25 frames per second, so the saved file would load
    // with another division.
    QTest::newRow("PPQ resolution reading as SMPTE") << "resolution";
    QTest::newRow("SMPTE resolution above 255") << "smpte-resolution";
    QTest::newRow("unknown division") << "division";
}

void TestMidiFile::unfaithfulModelsAreRefused() {
    QFETCH(QString, what);
    QMidiFile file;
    // The model is valid up to here, so the refusal comes from the single change made below.
    file.resolution = 96;
    file.createTrack();
    file.createNoteOnEvent(0, 0, 0, 60, 100);
    if (what == "sysex")
        file.createSysexEvent(0, 10, hex("43 10 F7"));
    else if (what == "eot")
        file.createMetaEvent(0, 10, 0x2F, QByteArray());
    else if (what == "eot-high")
        file.createMetaEvent(0, 10, 0xAF, QByteArray());
    else if (what == "delta")
        file.createNoteOffEvent(0, 0x10000000, 0, 60, 64);
    else if (what == "end-delta") {
        // The invalid event would be skipped, but it still sets the length of the track. It is the
        // delta of End of Track that becomes too large here.
        auto* invalid = new QMidiEvent;
        invalid->track = 0;
        file.addEvent(0x10000001, invalid);
    } else if (what == "negative")
        file.createNoteOffEvent(0, -1, 0, 60, 64);
    else if (what == "order") {
        file.sortDisabled = true;
        file.createNoteOffEvent(0, 10, 0, 60, 64);
        file.createNoteOnEvent(0, 5, 0, 62, 64);
        // The flag is switched back without a sort, so the events stay at ticks 0, 10, 5. The last
        // one would need a delta of -5.
        file.sortDisabled = false;
    } else if (what == "tracks") {
        while (file.trackList.size() < 0x10000)
            file.createTrack();
    } else if (what == "resolution")
        file.resolution = 0xE728;
    else if (what == "smpte-resolution") {
        file.divisionType = QMidiFile::SMPTE24;
        file.resolution = 256;
    } else if (what == "division")
        file.divisionType = -20;

    QByteArray bytes = "untouched";
    QVERIFY(!file.saveToData(&bytes));
    // A refused save must leave the caller's array as it was, with no partial file in it. The same
    // is checked for an existing file on disk below.
    QCOMPARE(bytes, QByteArray("untouched"));
    QTemporaryDir dir;
    const QString path = writeFile(dir, "target.mid", "keep me");
    QVERIFY(!file.save(path));
    QCOMPARE(readFile(path), QByteArray("keep me"));
}

void TestMidiFile::saveFailureLeavesTarget() {
    QMidiFile file;
    QVERIFY(file.loadFromData(writerForm()));
    QVERIFY(!file.save(QString()));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A directory where the file should be: the write cannot succeed (root
    // ignores permissions), and the directory stays.
    const QString target = dir.filePath("target.mid");
    // The folder inside makes the target a directory that is not empty, so it can't be replaced by
    // renaming a file over it.
    QVERIFY(QDir().mkpath(target + "/inside"));
    QVERIFY(!file.save(target));
    QVERIFY(QFileInfo(target + "/inside").isDir());
    // A folder that does not exist.
    QVERIFY(!file.save(dir.filePath("no/such/folder.mid")));
    // save does not create missing folders, not even the first one of the path.
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
}

// ---- the port's event sender and the player

void TestMidiFile::sendEventSendsOnlySystemExclusive() {
    TraceRecorder recorder;
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    QMidiEvent note;
    note.setMessage(0x403C90u);
    // sendEvent passes on system-exclusive events and nothing else. The note is a valid channel
    // message, so it is its type that keeps it from being sent.
    out.sendEvent(note);
    QMidiEvent sysex;
    sysex.type = QMidiEvent::SysEx;
    sysex.data = hex("F0 7E 7F 09 01 F7");
    out.sendEvent(sysex);
    QVERIFY(device.waitForPackets(1));
    QTest::qWait(50); // a wrongly sent note would have arrived by now
    QCOMPARE(device.packetCount(), 1);
    // The packet holds the data as it stands in the event, with F0 and F7 included.
    QCOMPARE(device.packets().first().bytes.toHex(' '), QByteArray("f0 7e 7f 09 01 f7"));
    out.disconnect();
}

namespace {

// Plays the file through the port to the device until the player ends; the
// packets' bytes and their arrival times in ms after the start.
bool playFile(QObject* receiver, QMidiFile& file, FakeDevice& device, QMidiOut& out, int packets,
              QList<QByteArray>* bytes, QList<qint64>* arrivals) {
    // The clock starts just before the player does, so a measured arrival includes the start of
    // the thread and can't look earlier than it was.
    QElapsedTimer clock;
    // The lambda refers to local variables, so the connection has to be cut before the function
    // returns. The receiver sets the thread in which the lambda runs.
    const QMetaObject::Connection arrival =
        QObject::connect(&device, &FakeDevice::packetReceived, receiver,
                         [&] { *arrivals << clock.nsecsElapsed() / 1000000; });
    MidiPlayer player(&file, &out);
    clock.start();
    player.start();
    // The player's end is waited for once the packets are there. If they don't arrive in time the
    // result is false, and the player's destructor stops the thread on return.
    const bool played = device.waitForPackets(packets, 20000) && player.wait(20000);
    // Arrivals that were queued for this thread are delivered here, before the connection is cut;
    // otherwise the last times could be missing.
    QCoreApplication::processEvents();
    QObject::disconnect(arrival);
    for (const FakeDevice::Packet& packet : device.packets())
        *bytes << packet.bytes.toHex(' ');
    return played;
}

} // namespace

void TestMidiFile::playerStepsThroughEvents() {
    TraceRecorder recorder;
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));

    // 480 PPQ at the default 120 bpm: ticks 0, 480 and 960 are 0, 0.5 and
    // 1.0 s. Meta events cause no wait, the system-exclusive event waits but
    // is not sent, an event that is no channel message is passed over.
    QMidiFile file;
    file.resolution = 480;
    file.createTrack();
    file.createMetaEvent(0, 0, 3, "Song");
    file.createNoteOnEvent(0, 0, 0, 60, 100);
    file.createControlChangeEvent(0, 480, 1, 7, 100);
    file.createSysexEvent(0, 720, hex("F0 43 10 F7"));
    file.createProgramChangeEvent(0, 960, 2, 5);
    // Voices run from 0 to 15, so 16 is no channel message. The player traces it and goes on.
    file.createNoteOnEvent(0, 960, 16, 60, 100);
    // At 960 ticks per second this marker lies more than 5200 s ahead. If the player waited for
    // it, the 20 s limit in playFile would run out.
    file.createMetaEvent(0, 5000000, 6, "late marker"); // meta: not waited for

    QList<QByteArray> packets;
    QList<qint64> arrivals;
    QVERIFY(playFile(this, file, device, out, 3, &packets, &arrivals));
    QCOMPARE(packets, QList<QByteArray>({"90 3c 64", "b1 07 64", "c2 05"}));
    QCOMPARE(arrivals.size(), 3);
    // Never early; late by at most a generous margin.
    const qint64 due[] = {0, 500, 1000};
    for (int i = 0; i < 3; ++i) {
        // The clock was started before the player, so an arrival below the due time means that the
        // player sent too soon.
        QVERIFY2(arrivals.at(i) >= due[i], qPrintable(QString::number(arrivals.at(i))));
        QVERIFY2(arrivals.at(i) < due[i] + 5000, qPrintable(QString::number(arrivals.at(i))));
    }
    // The player closes the port by itself once the last event is done.
    QVERIFY(!out.connected);
    // The port traces this text for each message it sends, channel messages included, so the count
    // is that of the three packets.
    QCOMPARE(recorder.count("SysEx message sent successfully."), 3);
    QVERIFY(
        recorder.contains("MidiPlayer: skipping an event that is no channel message at tick 960"));
}

namespace {

// Holds up the first packet's send trace on the player's thread, so that the
// player starts late into the rest of the file.
QtMessageHandler stalledHandlerNext = nullptr;
// Set to 1 by the first held-up send. The test sets it back to 0 before it installs the handler.
QAtomicInt stalledHandlerDone;
void stallingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // The line goes to the handler installed before, so the recorder still sees everything.
    stalledHandlerNext(type, context, text);
    // The order of the conditions matters: the flag is taken last, so a different text or a line
    // from the main thread can't use up the one stall. testAndSetRelaxed succeeds for a single
    // caller.
    if (text == QLatin1String("SysEx message sent successfully.") &&
        QThread::currentThread() != QCoreApplication::instance()->thread() &&
        stalledHandlerDone.testAndSetRelaxed(0, 1))
        QThread::msleep(700);
}

} // namespace

void TestMidiFile::playerFollowsTempoMapFromOneClock() {
    TraceRecorder recorder;
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));

    // 480 PPQ, 120 bpm until tick 480, then 60 bpm: ticks 0, 480, 960 and
    // 1200 are due at 0, 0.5, 1.5 and 1.75 s. The first send is held up for
    // 0.7 s: the second event is then late, the later ones are on time again
    // because every wait is measured from the start.
    QMidiFile file;
    file.resolution = 480;
    file.createTrack();
    // The tempo change is on the same tick as the control change. It affects the waits after tick
    // 480: 480 ticks are 1 s from there on, and 240 are 0.5 s.
    file.createTempoEvent(0, 480, 60.0f);
    file.createNoteOnEvent(0, 0, 0, 60, 100);
    file.createControlChangeEvent(0, 480, 1, 7, 100);
    file.createProgramChangeEvent(0, 960, 2, 5);
    file.createNoteOffEvent(0, 1200, 0, 60, 64);

    stalledHandlerDone = 0;
    // This happens before the player's thread exists, so stalledHandlerNext is set by the time
    // that thread traces its first line.
    stalledHandlerNext = qInstallMessageHandler(stallingHandler);
    QList<QByteArray> packets;
    QList<qint64> arrivals;
    const bool played = playFile(this, file, device, out, 4, &packets, &arrivals);
    // The handler is put back before the first check, because a failing check leaves the function
    // and would keep the stall handler installed.
    qInstallMessageHandler(stalledHandlerNext);
    QVERIFY(played);
    QCOMPARE(packets, QList<QByteArray>({"90 3c 64", "b1 07 64", "c2 05", "80 3c 40"}));
    QCOMPARE(arrivals.size(), 4);
    // Never before the time on the tempo map (nor before the held-up first
    // send ends); late by less than waits that add up would make it.
    const qint64 due[] = {0, 700, 1500, 1750};
    for (int i = 0; i < 4; ++i) {
        const QString at = QStringLiteral("event %1 at %2 ms").arg(i).arg(arrivals.at(i));
        QVERIFY2(arrivals.at(i) >= due[i], qPrintable(at));
        QVERIFY2(arrivals.at(i) < due[i] + 450, qPrintable(at));
    }
}

void TestMidiFile::playerClosesPortForEmptyFile() {
    TraceRecorder recorder;
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    QMidiFile file;
    // A player with no events to play still has to run to its end and close the port, without
    // sending anything.
    MidiPlayer player(&file, &out);
    player.start();
    QVERIFY(player.wait(20000));
    QVERIFY(!out.connected);
    QCOMPARE(device.packetCount(), 0);
}

void TestMidiFile::destroyingPlayerStopsLongWait() {
    TraceRecorder recorder;
    FakeDevice device;
    QMidiOut out;
    QVERIFY(out.connect(device.destinationIndex()));
    QMidiFile file;
    // One tick per beat at the default 120 bpm makes a tick half a second, which puts the note far
    // beyond the length of the test.
    file.resolution = 1;
    file.createNoteOnEvent(0, 1000000, 0, 60, 100); // 500000 s away
    {
        MidiPlayer player(&file, &out);
        player.start();
        // Gives the thread time to start and enter its wait, so that the destructor meets a
        // waiting player and not one that is still starting.
        QTest::qWait(100);
        QVERIFY(player.isRunning());
    } // the destructor ends the wait and the thread
    // A player that is stopped early closes the port too, and the note it was waiting for is not
    // sent.
    QVERIFY(!out.connected);
    QCOMPARE(device.packetCount(), 0);
}

// Provides main() with a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMidiFile)
#include "tst_midifile.moc"
