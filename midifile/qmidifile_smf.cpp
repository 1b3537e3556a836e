// Standard MIDI File reader and writer of QMidiFile, and the helpers for the
// format's big-endian integers and variable-length quantities.
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace {

// The largest value a variable-length quantity of four bytes holds.
constexpr quint32 maxVariableLengthQuantity = 0x0FFFFFFF;

// Writes 7 bits per byte, highest group first, with bit 7 set on all but the last byte. 200
// becomes 81 48 in hexadecimal: 200 >> 7 is 1, and the low 7 bits are 0x48.
void appendVariableLengthQuantity(QByteArray& bytes, quint32 value) {
    if (value < 0x80) {
        bytes.append(char(value));
    } else if (value < 0x4000) {
        bytes.append(char(((value >> 7) & 0x7F) | 0x80));
        bytes.append(char(value & 0x7F));
    } else if (value < 0x200000) {
        bytes.append(char(((value >> 14) & 0x7F) | 0x80));
        bytes.append(char(((value >> 7) & 0x7F) | 0x80));
        bytes.append(char(value & 0x7F));
    } else {
        // Holds 28 bits; anything higher is dropped, so saveToData compares with
        // maxVariableLengthQuantity before it calls this.
        bytes.append(char(((value >> 21) & 0x7F) | 0x80));
        bytes.append(char(((value >> 14) & 0x7F) | 0x80));
        bytes.append(char(((value >> 7) & 0x7F) | 0x80));
        bytes.append(char(value & 0x7F));
    }
}

void appendUint16(QByteArray& bytes, quint16 value) {
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// Built with shifts, so the result is big-endian whatever the byte order of the machine.
void appendUint32(QByteArray& bytes, quint32 value) {
    bytes.append(char((value >> 24) & 0xFF));
    bytes.append(char((value >> 16) & 0xFF));
    bytes.append(char((value >> 8) & 0xFF));
    bytes.append(char(value & 0xFF));
}

// A read position over the input that never leaves [start, limit): a read
// that needs bytes beyond the limit fails and consumes nothing.
class ByteCursor {
public:
    // Only points at the bytes, so the input must outlive the cursor. The limit starts at the end
    // of the input and is narrowed for each track.
    ByteCursor(const uchar* bytes, qint64 size) : bytes(bytes), size(size), limit(size) {}

    bool readByte(quint8& value) {
        if (position >= limit)
            return false;
        value = bytes[position++];
        return true;
    }
    bool readUint16(quint16& value) {
        // Compares what is left instead of adding to the position, so that a huge count cannot
        // overflow the sum.
        if (limit - position < 2)
            return false;
        value = quint16(bytes[position] << 8 | bytes[position + 1]);
        position += 2;
        return true;
    }
    bool readUint32(quint32& value) {
        if (limit - position < 4)
            return false;
        // Each byte is widened first: a uchar is promoted to int, and shifting 0x80 or more by 24
        // would reach the sign bit.
        value = quint32(bytes[position]) << 24 | quint32(bytes[position + 1]) << 16 |
                quint32(bytes[position + 2]) << 8 | quint32(bytes[position + 3]);
        position += 4;
        return true;
    }
    // Moves past the four bytes even when they differ from the tag; a caller that wants to try
    // another tag must set the position back.
    bool readTag(const char* tag) {
        if (limit - position < 4)
            return false;
        const bool same = std::equal(tag, tag + 4, bytes + position);
        position += 4;
        return same;
    }
    bool skip(qint64 count) {
        if (limit - position < count)
            return false;
        position += count;
        return true;
    }
    // Decodes as read_variable_length_quantity does; fails when the input
    // ends before a byte with bit 7 clear.
    bool readVariableLengthQuantity(quint32& value) {
        // Remembered because bytes may be consumed before the input runs out, and a failed read
        // has to leave the position as it was.
        const qint64 start = position;
        value = 0;
        quint8 byte = 0;
        do {
            if (!readByte(byte)) {
                position = start;
                return false;
            }
            // 81 48 gives 1, then 1 << 7 | 0x48 = 200. The number of bytes is not bounded; in
            // longer sequences the oldest bits are shifted out of the 32.
            value = value << 7 | (byte & 0x7F);
        } while (byte & 0x80);
        return true;
    }
    // Takes count bytes; never allocates more than the input holds.
    bool readBytes(quint32 count, QByteArray& out) {
        if (limit - position < qint64(count))
            return false;
        // This constructor makes a deep copy, so events keep their payload after the input is
        // gone.
        out = QByteArray(reinterpret_cast<const char*>(bytes + position), qsizetype(count));
        position += count;
        return true;
    }

    const uchar* bytes;
    qint64 size;
    qint64 position = 0;
    qint64 limit;
};

// Reads the events of one track chunk, whose bytes the cursor's limit bounds.
// False when an event is incomplete, makes no progress or lies past the
// largest tick; what was read before it is kept. endOfTrack tells whether
// the track ended with its End of Track event.
bool readTrack(QMidiFile& file, ByteCursor& cursor, int track, bool& endOfTrack) {
    endOfTrack = false;
    // Wider than the events' int, so that adding any 32-bit delta to a valid tick cannot overflow
    // before the check against INT_MAX.
    qint64 tick = 0;
    // Zero stands for no status yet; being below 0x80 it is recognised as such further down.
    quint8 runningStatus = 0;
    qint64 lastPosition = -1;
    bool maskedDataBytes = false;
    while (cursor.position < cursor.limit) {
        quint32 delta = 0;
        quint8 status = 0;
        if (!cursor.readVariableLengthQuantity(delta) || !cursor.readByte(status)) {
            qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
            return false;
        }
        if (status < 0x80) {
            // Running status: this byte is the event's first data byte.
            --cursor.position;
            // After 90 3C 40, the bytes 10 3E 40 are another note-on: delta 0x10, note 0x3E,
            // velocity 0x40. Stepping back lets the common code below read 0x3E as its first data
            // byte.
            status = runningStatus;
        }
        if (cursor.position == lastPosition) {
            qDebug() << "QMidiFile::load: no progress in track" << track;
            return false;
        }
        lastPosition = cursor.position;
        tick += delta;
        if (tick > INT_MAX) {
            qDebug() << "QMidiFile::load: track" << track << "goes past the largest tick";
            return false;
        }
        runningStatus = status;
        // The byte has been put back, so the next round reads it as the start of a delta time.
        if (status < 0x80)
            continue; // data bytes before any status byte
        const int at = int(tick);

        if (status < 0xF0) {
            const int voice = status & 0x0F;
            const int kind = status >> 4;
            quint8 first = 0;
            quint8 second = 0;
            // Program change and channel pressure have one data byte; reading a second would
            // swallow the next event's delta time. The second value then stays 0.
            const bool oneDataByte = kind == 0xC || kind == 0xD;
            if (!cursor.readByte(first) || (!oneDataByte && !cursor.readByte(second))) {
                qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
                return false;
            }
            if ((first | second) & 0x80) {
                // A status byte where a data byte belongs: keep its low 7
                // bits, which is what the writer would store.
                if (!maskedDataBytes)
                    qDebug() << "QMidiFile::load: track" << track
                             << "has data bytes above 0x7F; their low 7 bits are kept";
                maskedDataBytes = true;
                first &= 0x7F;
                second &= 0x7F;
            }
            switch (kind) {
            case 0x8:
                file.createNoteOffEvent(track, at, voice, first, second);
                break;
            case 0x9:
                // By MIDI convention a note-on with velocity 0 is a note-off. It gets the usual
                // release velocity 64, and the writer stores it as a real note-off.
                if (second == 0)
                    file.createNoteOffEvent(track, at, voice, first, 64);
                else
                    file.createNoteOnEvent(track, at, voice, first, second);
                break;
            case 0xA:
                file.createKeyPressureEvent(track, at, voice, first, second);
                break;
            case 0xB:
                file.createControlChangeEvent(track, at, voice, first, second);
                break;
            case 0xC:
                file.createProgramChangeEvent(track, at, voice, first);
                break;
            case 0xD:
                file.createChannelPressureEvent(track, at, voice, first);
                break;
            case 0xE:
                // The low 7 bits come first in the file: 00 40 gives 0x40 << 7 = 8192, the centre
                // position.
                file.createPitchWheelEvent(track, at, voice, second << 7 | first);
                break;
            }
        } else if (status == 0xF0 || status == 0xF7) {
            quint32 length = 0;
            QByteArray payload;
            if (!cursor.readVariableLengthQuantity(length) || !cursor.readBytes(length, payload)) {
                qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
                return false;
            }
            // The status goes in front of the payload so that the writer can tell 0xF0 from 0xF7
            // later; the length in the file does not count it.
            file.createSysexEvent(track, at, QByteArray(1, char(status)) + payload);
        } else if (status == 0xFF) {
            quint8 type = 0;
            if (!cursor.readByte(type)) {
                qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
                return false;
            }
            // End of Track does not become an event. Its tick is kept apart, so silence after the
            // last event survives a save. The length byte behind it stays unread, as the next
            // chunk is found from the declared length.
            if (type == 0x2F) {
                endOfTrack = true;
                QMidiFileInternals::endOfTrackTicks(file).insert(track, at);
                return true;
            }
            quint32 length = 0;
            QByteArray payload;
            if (!cursor.readVariableLengthQuantity(length) || !cursor.readBytes(length, payload)) {
                qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
                return false;
            }
            file.createMetaEvent(track, at, type, payload);
        }
        // 0xF1 to 0xF6 and 0xF8 to 0xFE carry nothing in a file: ignored.
    }
    // The chunk ended between two events. That alone is no failure; the caller looks at endOfTrack
    // when the chunk was cut off by the end of the file.
    return true;
}

// Reads an optional RIFF wrapper, the header and then the announced tracks. False means that
// something was missing or broken, while the tracks and events read so far stay in the model.
bool readStandardMidiFile(QMidiFile& file, const QByteArray& input) {
    ByteCursor cursor(reinterpret_cast<const uchar*>(input.constData()), input.size());
    quint32 headerLength = 0;
    // The wrapper puts 20 bytes before the MIDI header: RIFF, a size, RMID, data and another size.
    // Both sizes are skipped without being used.
    if (cursor.readTag("RIFF")) {
        if (!cursor.skip(4) || !cursor.readTag("RMID")) {
            qDebug() << "QMidiFile::load: RIFF file is not of form type RMID";
            return false;
        }
        if (!cursor.readTag("data") || !cursor.skip(4)) {
            qDebug() << "QMidiFile::load: RMID file has no data chunk";
            return false;
        }
    } else {
        // The failed comparison may have consumed the first four bytes, which are needed again for
        // MThd.
        cursor.position = 0;
    }
    if (!cursor.readTag("MThd") || !cursor.readUint32(headerLength)) {
        qDebug() << "QMidiFile::load: no MThd header";
        return false;
    }
    // Taken from the declared length, so that extra bytes in a longer header are passed over. For
    // a plain file it is 8 + 6 = 14.
    const qint64 headerEnd = cursor.position + headerLength;
    quint16 format = 0;
    quint16 trackCount = 0;
    quint8 division[2] = {0, 0};
    if (!cursor.readUint16(format) || !cursor.readUint16(trackCount) ||
        !cursor.readByte(division[0]) || !cursor.readByte(division[1])) {
        qDebug() << "QMidiFile::load: header is incomplete";
        return false;
    }
    file.fileFormat = format;
    // The first division byte as a signed number: -24, -25, -29 or -30 mean
    // SMPTE frames per second.
    const int smpte = division[0] >= 0x80 ? int(division[0]) - 0x100 : int(division[0]);
    // The bytes E7 28 give 231 - 256 = -25, so 25 frames per second with resolution 40. 01 E0
    // matches no code and is PPQ with resolution 480.
    if (smpte == QMidiFile::SMPTE24 || smpte == QMidiFile::SMPTE25 ||
        smpte == QMidiFile::SMPTE30DROP || smpte == QMidiFile::SMPTE30) {
        file.divisionType = smpte;
        file.resolution = division[1];
    } else {
        file.divisionType = QMidiFile::PPQ;
        file.resolution = division[0] << 8 | division[1];
    }

    bool complete = true;
    qint64 chunkStart = headerEnd;
    for (int k = 0; k < trackCount; ++k) {
        // The track before has narrowed the limit to its own end, and the next chunk header lies
        // beyond that.
        cursor.limit = cursor.size;
        // An earlier track may have claimed more bytes than there are, so the start is tested
        // before it becomes the cursor's position.
        if (chunkStart >= cursor.size) {
            qDebug() << "QMidiFile::load: file ends before track" << k;
            return false;
        }
        cursor.position = chunkStart;
        quint32 length = 0;
        if (!cursor.readTag("MTrk") || !cursor.readUint32(length)) {
            qDebug() << "QMidiFile::load: no MTrk chunk for track" << k;
            return false;
        }
        // Created only once the chunk header is found, so trackList counts the chunks present and
        // not the number the header announces. A track that breaks off later still stays in the
        // list.
        const int track = file.createTrack();
        const qint64 declaredEnd = cursor.position + qint64(length);
        const bool pastEnd = declaredEnd > cursor.size;
        if (pastEnd)
            qDebug() << "QMidiFile::load: track" << track << "claims more bytes than the file has";
        cursor.limit = std::min(declaredEnd, cursor.size);
        bool endOfTrack = false;
        // A track that claims more than the file holds is still whole when
        // its End of Track lies within the file; without it, its end is lost.
        if (!readTrack(file, cursor, track, endOfTrack) || (pastEnd && !endOfTrack))
            complete = false;
        // Does not depend on where readTrack stopped, so a broken track, or bytes after its End of
        // Track, do not disturb the tracks that follow.
        chunkStart = declaredEnd;
    }
    return complete;
}

// Turns sortDisabled on for the guard's life and off again on every return.
class SortGuard {
public:
    explicit SortGuard(QMidiFile& file) : file(file) { file.sortDisabled = true; }
    // Sets false and does not restore the earlier value, so sorting is on after a load even if the
    // caller had turned it off.
    ~SortGuard() { file.sortDisabled = false; }
    // A copy's destructor would turn sorting back on while the original guard is still in use.
    SortGuard(const SortGuard&) = delete;
    SortGuard& operator=(const SortGuard&) = delete;

private:
    QMidiFile& file;
};

// Serves both for a divisionType and for the first division byte taken as a signed number, since
// the two use the same values.
bool isSmpteCode(int code) {
    return code == QMidiFile::SMPTE24 || code == QMidiFile::SMPTE25 ||
           code == QMidiFile::SMPTE30DROP || code == QMidiFile::SMPTE30;
}

// Three results because saveToData goes on after Nothing but gives up the whole file on Refused.
enum class EventCheck { Writable, Nothing, Refused };

// Whether an event can be written as it is: Nothing for one that carries
// nothing to write, Refused (with a trace) for one the format cannot hold
// faithfully.
EventCheck checkEvent(const QMidiEvent& event) {
    switch (event.type) {
    case QMidiEvent::NoteOn:
    case QMidiEvent::NoteOff:
    case QMidiEvent::KeyPressure:
    case QMidiEvent::ChannelPressure:
    case QMidiEvent::ControlChange:
    case QMidiEvent::ProgramChange:
    case QMidiEvent::PitchWheel:
        return EventCheck::Writable;
    case QMidiEvent::Meta:
        // Tested with the mask the writer applies: type 0xAF would go out as 0x2F and end the
        // track early on the next load.
        if ((event.number & 0x7F) == 0x2F) {
            qDebug() << "QMidiFile::save: meta type" << event.number
                     << "would be written as End of Track";
            return EventCheck::Refused;
        }
        if (quint64(event.data.size()) > maxVariableLengthQuantity) {
            qDebug() << "QMidiFile::save: meta event too long";
            return EventCheck::Refused;
        }
        return EventCheck::Writable;
    case QMidiEvent::SysEx: {
        if (event.data.isEmpty())
            return EventCheck::Nothing;
        const quint8 status = quint8(event.data.at(0));
        // This byte is written as the event's status, so any other value would be read back as a
        // different kind of event.
        if (status != 0xF0 && status != 0xF7) {
            qDebug() << "QMidiFile::save: system-exclusive event without its status byte";
            return EventCheck::Refused;
        }
        // One less than the data size, because the status byte is not part of the stored length.
        if (quint64(event.data.size() - 1) > maxVariableLengthQuantity) {
            qDebug() << "QMidiFile::save: system-exclusive event too long";
            return EventCheck::Refused;
        }
        return EventCheck::Writable;
    }
    default:
        return EventCheck::Nothing;
    }
}

// The event with its full status byte (no running status), after checkEvent
// found it writable.
void appendEventBytes(QByteArray& bytes, const QMidiEvent& event) {
    // Keeps the low 4 bits, so a voice outside 0 to 15 cannot alter the kind of event in the upper
    // half of the status byte.
    const char channel = char(event.voice & 0x0F);
    switch (event.type) {
    case QMidiEvent::NoteOn:
        bytes.append(char(0x90 | channel));
        bytes.append(char(event.note & 0x7F));
        bytes.append(char(event.velocity & 0x7F));
        break;
    case QMidiEvent::NoteOff:
        bytes.append(char(0x80 | channel));
        bytes.append(char(event.note & 0x7F));
        bytes.append(char(event.velocity & 0x7F));
        break;
    case QMidiEvent::KeyPressure:
        bytes.append(char(0xA0 | channel));
        bytes.append(char(event.note & 0x7F));
        bytes.append(char(event.amount & 0x7F));
        break;
    case QMidiEvent::ChannelPressure:
        bytes.append(char(0xD0 | channel));
        bytes.append(char(event.amount & 0x7F));
        break;
    case QMidiEvent::ControlChange:
        bytes.append(char(0xB0 | channel));
        bytes.append(char(event.number & 0x7F));
        bytes.append(char(event.value & 0x7F));
        break;
    case QMidiEvent::ProgramChange:
        bytes.append(char(0xC0 | channel));
        bytes.append(char(event.number & 0x7F));
        break;
    case QMidiEvent::PitchWheel:
        bytes.append(char(0xE0 | channel));
        // Low 7 bits first, mirroring the reader: 8192 is written as 00 40.
        bytes.append(char(event.value & 0x7F));
        bytes.append(char((event.value >> 7) & 0x7F));
        break;
    case QMidiEvent::Meta:
        bytes.append(char(0xFF));
        bytes.append(char(event.number & 0x7F));
        // The cast loses nothing, since checkEvent has already refused data longer than
        // maxVariableLengthQuantity.
        appendVariableLengthQuantity(bytes, quint32(event.data.size()));
        bytes.append(event.data);
        break;
    case QMidiEvent::SysEx:
        // The status byte the reader kept as the first data byte.
        bytes.append(event.data.at(0));
        appendVariableLengthQuantity(bytes, quint32(event.data.size() - 1));
        bytes.append(event.data.constData() + 1, event.data.size() - 1);
        break;
    default:
        break;
    }
}

} // namespace

// Replaces the whole model. When it returns false, whatever was read before the failure is kept,
// sorted and usable.
bool QMidiFile::loadFromData(const QByteArray& bytes) {
    clear();
    bool complete = false;
    {
        // The inner block ends the guard before sort() is called; with the guard still alive,
        // sort() would return at once.
        SortGuard guard(*this);
        complete = readStandardMidiFile(*this, bytes);
    }
    // Tracks are read one after another, so only this merges them by tick. Events of equal tick
    // stay in track order.
    sort();
    return complete;
}

// Clears before any check, so a file that cannot be read leaves an empty model and not the
// previous song.
bool QMidiFile::load(QString fileName) {
    clear();
    // Set here because the early returns below never reach the guard in loadFromData, which would
    // otherwise do it.
    sortDisabled = false;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        qDebug() << "QMidiFile::load: no such file" << fileName;
        return false;
    }
    // Only a regular file: a FIFO or a device file could block or never end.
    if (!info.isFile()) {
        qDebug() << "QMidiFile::load: not a regular file" << fileName;
        return false;
    }
    if (info.size() > maxFileSize) {
        qDebug() << "QMidiFile::load: file too large" << fileName << info.size();
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "QMidiFile::load: cannot open" << fileName << file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Checked again on the bytes themselves, as the file may have grown since its size was taken,
    // or the system may have reported a size that does not match the content.
    if (bytes.size() > maxFileSize) {
        qDebug() << "QMidiFile::load: file too large" << fileName << bytes.size();
        return false;
    }
    return loadFromData(bytes);
}

// Builds everything in a local array and assigns out at the very end, so a refusal leaves the
// caller's array unchanged.
bool QMidiFile::saveToData(QByteArray* out) const {
    // The header stores the number of tracks in 16 bits.
    if (trackList.size() > 0xFFFF) {
        qDebug() << "QMidiFile::save: too many tracks" << trackList.size();
        return false;
    }
    if (fileFormat < 0 || fileFormat > 0xFFFF) {
        qDebug() << "QMidiFile::save: format cannot be written" << fileFormat;
        return false;
    }
    QByteArray bytes;
    bytes.append("MThd", 4);
    appendUint32(bytes, 6);
    appendUint16(bytes, quint16(fileFormat));
    appendUint16(bytes, quint16(trackList.size()));
    if (divisionType == PPQ) {
        // A first byte that reads as an SMPTE code would come back as SMPTE.
        if (resolution < 0 || resolution > 0xFFFF || isSmpteCode((resolution >> 8) - 0x100)) {
            // For example 59176 is E7 28 in hexadecimal, which the reader would take for 25 frames
            // per second with resolution 40.
            qDebug() << "QMidiFile::save: resolution cannot be written" << resolution;
            return false;
        }
        appendUint16(bytes, quint16(resolution));
    } else if (isSmpteCode(divisionType)) {
        if (resolution < 0 || resolution > 0xFF) {
            qDebug() << "QMidiFile::save: resolution cannot be written" << resolution;
            return false;
        }
        // The negative code becomes its two's complement byte: -25 is written as E7.
        bytes.append(char(divisionType));
        bytes.append(char(resolution));
    } else {
        qDebug() << "QMidiFile::save: division type cannot be written" << divisionType;
        return false;
    }

    // The events of each track in list order, gathered in one pass (the same
    // lists as eventsForTrack, without a scan of all events per track).
    QHash<int, QList<const QMidiEvent*>> eventsOfTrack;
    for (const QMidiEvent* event : eventList)
        eventsOfTrack[event->track].append(event);

    for (int track : trackList) {
        bytes.append("MTrk", 4);
        // Kept as an offset and not as a pointer, because appending may move the array's memory.
        // The four zero bytes that follow hold the place of the length, which is known only after
        // the events.
        const qsizetype lengthAt = bytes.size();
        appendUint32(bytes, 0);
        const qsizetype eventsStart = bytes.size();
        // Gives an empty list for a track without events; such a track is still written, with just
        // its End of Track.
        const QList<const QMidiEvent*> events = eventsOfTrack.value(track);
        qint64 previousTick = 0;
        // Follows every event, skipped ones included, for the order check, while previousTick
        // follows only written ones for the delta. Starting at 0, it also makes a negative tick
        // fail the check.
        qint64 lastTick = 0;
        for (const QMidiEvent* event : events) {
            if (event->tick < lastTick) {
                qDebug() << "QMidiFile::save: events of track" << track << "out of tick order";
                return false;
            }
            lastTick = event->tick;
            switch (checkEvent(*event)) {
            case EventCheck::Refused:
                return false;
            case EventCheck::Nothing:
                // The next delta counts from the previous event written.
                qDebug() << "QMidiFile::save: skipping an event without content at tick"
                         << event->tick;
                // With events at ticks 100, 150 and 200 and the middle one skipped, the last gets
                // delta 100 and keeps its place.
                continue;
            case EventCheck::Writable:
                break;
            }
            const qint64 delta = event->tick - previousTick;
            if (delta > maxVariableLengthQuantity) {
                qDebug() << "QMidiFile::save: delta time too large in track" << track;
                return false;
            }
            appendVariableLengthQuantity(bytes, quint32(delta));
            appendEventBytes(bytes, *event);
            previousTick = event->tick;
        }
        // End of Track where the file that was read had it, and never before
        // the track's last event.
        qint64 endTick = events.isEmpty() ? 0 : events.last()->tick;
        // With the last event at 960 and a stored end of 1920, the track ends at 1920; an event
        // added later at 2400 moves the end to 2400.
        endTick = std::max<qint64>(endTick, endOfTrackTicks.value(track, 0));
        // Measured from the last event written, which can lie before the last event in the list if
        // that one was skipped.
        const qint64 endDelta = endTick - previousTick;
        if (endDelta < 0 || endDelta > maxVariableLengthQuantity) {
            qDebug() << "QMidiFile::save: end of track" << track << "cannot be written";
            return false;
        }
        appendVariableLengthQuantity(bytes, quint32(endDelta));
        // The length is passed because the last of the three bytes is zero and would otherwise be
        // taken for the end of the string.
        bytes.append("\xFF\x2F\x00", 3);
        const qint64 length = bytes.size() - eventsStart;
        if (length > qint64(0xFFFFFFFF)) {
            qDebug() << "QMidiFile::save: track" << track << "too long";
            return false;
        }
        QByteArray lengthBytes;
        appendUint32(lengthBytes, quint32(length));
        // Replaces four bytes with four, so nothing behind them moves.
        bytes.replace(lengthAt, 4, lengthBytes);
    }
    *out = bytes;
    return true;
}

bool QMidiFile::save(QString fileName) const {
    if (fileName.isEmpty()) {
        qDebug() << "QMidiFile::save: no file name";
        return false;
    }
    QByteArray bytes;
    // Done before the file is opened, so a model that cannot be written never touches the disk.
    if (!saveToData(&bytes))
        return false;
    // Written beside the target and renamed over it only when complete, so
    // a failure leaves the target as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "QMidiFile::save: cannot open" << fileName << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        qDebug() << "QMidiFile::save: cannot write" << fileName << file.errorString();
        // Discards the temporary file, so that the partial content can no longer be committed.
        file.cancelWriting();
        return false;
    }
    // Only here does the target change; errors from the final flush or the rename show up in this
    // result.
    if (!file.commit()) {
        qDebug() << "QMidiFile::save: cannot write" << fileName << file.errorString();
        return false;
    }
    return true;
}

// Reports no error: bytes the file cannot supply stay zero, so a single remaining byte 12 gives
// 0x1200.
quint16 read_uint16(QFile* file) {
    uchar bytes[2] = {0, 0};
    file->read(reinterpret_cast<char*>(bytes), 2);
    return quint16(interpret_uint16(bytes));
}

// Treats a short read as read_uint16 does, with zeros for the missing low bytes.
quint32 read_uint32(QFile* file) {
    uchar bytes[4] = {0, 0, 0, 0};
    file->read(reinterpret_cast<char*>(bytes), 4);
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 |
           quint32(bytes[3]);
}

// Uses the same helper as saveToData, so both write the same byte order.
void write_uint16(QFile* file, quint16 value) {
    QByteArray bytes;
    appendUint16(bytes, value);
    file->write(bytes);
}

void write_uint32(QFile* file, quint32 value) {
    QByteArray bytes;
    appendUint32(bytes, value);
    file->write(bytes);
}

// The cast to qint16 brings in the sign: FF FE gives -2, where interpret_uint16 gives 65534. Two
// readable bytes are required.
int interpret_int16(uchar* bytes) {
    return qint16(quint16(bytes[0] << 8 | bytes[1]));
}

int interpret_uint16(uchar* bytes) {
    return bytes[0] << 8 | bytes[1];
}

// Stops after a byte with bit 7 clear or at the end of the file; in the second case it returns the
// bits gathered so far, or 0 if there were none, with no sign of the failure.
quint32 read_variable_length_quantity(QFile* file) {
    quint32 value = 0;
    char byte = 0;
    while (file->getChar(&byte)) {
        value = value << 7 | (quint8(byte) & 0x7F);
        if (!(quint8(byte) & 0x80))
            break;
    }
    return value;
}

// The value must not exceed maxVariableLengthQuantity, because higher bits are dropped: 0x10000000
// would be written as a four-byte zero.
void write_variable_length_quantity(QFile* file, quint32 value) {
    QByteArray bytes;
    appendVariableLengthQuantity(bytes, value);
    file->write(bytes);
}
