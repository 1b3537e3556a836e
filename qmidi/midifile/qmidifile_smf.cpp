// Standard MIDI File reader and writer of QMidiFile, and the helpers for the
// format's big-endian integers and variable-length quantities.
#include "midifile/qmidievent_p.h"
#include "midifile/qmidifile.h"
#include "midifile/qmidifile_p.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <vector>

namespace {

// The largest value a variable-length quantity of four bytes holds.
constexpr quint32 kMaxVariableLengthQuantity = 0x0FFFFFFF;

int variableLengthQuantitySize(quint32 value) {
    return value < 0x80 ? 1 : value < 0x4000 ? 2 : value < 0x200000 ? 3 : 4;
}

// Writes 1 to 4 bytes (bits 28 to 31 are not represented) and returns the
// position after them.
char* writeVariableLengthQuantity(char* out, quint32 value) {
    const int size = variableLengthQuantitySize(value);
    for (int i = size - 1; i > 0; --i)
        *out++ = char(((value >> (7 * i)) & 0x7F) | 0x80);
    *out++ = char(value & 0x7F);
    return out;
}

void appendVariableLengthQuantity(QByteArray& bytes, quint32 value) {
    const qsizetype at = bytes.size();
    bytes.resize(at + variableLengthQuantitySize(value));
    writeVariableLengthQuantity(bytes.data() + at, value);
}

template <typename Value> void appendBigEndian(QByteArray& bytes, Value value) {
    char big[sizeof(Value)];
    qToBigEndian(value, big);
    bytes.append(big, qsizetype(sizeof(Value)));
}

void appendUint16(QByteArray& bytes, quint16 value) {
    appendBigEndian(bytes, value);
}

void appendUint32(QByteArray& bytes, quint32 value) {
    appendBigEndian(bytes, value);
}

// A read position over the input that never leaves [start, limit): a read
// that needs bytes beyond the limit fails and consumes nothing.
class ByteCursor {
public:
    ByteCursor(const uchar* bytes, qint64 size) : bytes(bytes), size(size), limit(size) {}

    bool readByte(quint8& value) {
        if (position >= limit)
            return false;
        value = bytes[position++];
        return true;
    }
    bool readUint16(quint16& value) {
        if (limit - position < 2)
            return false;
        value = qFromBigEndian<quint16>(bytes + position);
        position += 2;
        return true;
    }
    bool readUint32(quint32& value) {
        if (limit - position < 4)
            return false;
        value = qFromBigEndian<quint32>(bytes + position);
        position += 4;
        return true;
    }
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
        const qint64 start = position;
        value = 0;
        quint8 byte = 0;
        do {
            if (!readByte(byte)) {
                position = start;
                return false;
            }
            value = value << 7 | (byte & 0x7F);
        } while (byte & 0x80);
        return true;
    }
    const uchar* bytes;
    qint64 size;
    qint64 position = 0;
    qint64 limit;
};

std::atomic<qsizetype> eventLimitOfLoads{QMidiFile::kMaxEventCount};

// The event grammar of a track chunk, shared by both readers: delta times,
// running status, the data bytes of channel messages, and the lengths of
// system-exclusive and meta events.
class TrackDecoder {
public:
    enum class Step {
        Event,      // an event that makes one in the model
        EndOfTrack, // the End of Track event; the track ends
        EndOfChunk, // the chunk's bytes ran out without End of Track
        Truncated,  // the chunk ends inside an event
        NoProgress, // an event that reads no byte of the chunk
        PastTick,   // an event past the largest tick
    };
    enum class Kind : quint8 { Channel, SysEx, Meta };

    explicit TrackDecoder(const ByteCursor& cursor) : cursor(cursor) {}

    // Reads up to and including the next event that makes one in the model
    // or ends the track: data bytes before any channel status byte and the
    // system events 0xF1 to 0xF6 and 0xF8 to 0xFE carry nothing and are
    // passed over.
    Q_ALWAYS_INLINE Step next() {
        for (;;) {
            if (cursor.position >= cursor.limit)
                return Step::EndOfChunk;
            quint32 delta = 0;
            quint8 status = 0;
            if (!cursor.readVariableLengthQuantity(delta) || !cursor.readByte(status))
                return Step::Truncated;
            if (status < 0x80) {
                // Running status: this byte is the event's first data byte.
                --cursor.position;
                status = runningStatus_;
            }
            if (cursor.position == lastPosition_)
                return Step::NoProgress;
            lastPosition_ = cursor.position;
            tick += delta;
            if (tick > INT_MAX)
                return Step::PastTick;
            if (status < 0x80)
                continue; // data bytes before any status byte
            if (status < 0xF0) {
                // Only a channel message's status byte carries over to the
                // data bytes that follow; meta, system-exclusive and other
                // system events leave the running status as it was.
                runningStatus_ = status;
                return readChannelMessage(status);
            }
            if (status == 0xF0 || status == 0xF7) {
                kind_ = Kind::SysEx;
                this->status_ = status;
                return readPayload();
            }
            if (status == 0xFF) {
                if (!cursor.readByte(metaType_))
                    return Step::Truncated;
                if (metaType_ == 0x2F)
                    return Step::EndOfTrack;
                kind_ = Kind::Meta;
                this->status_ = status;
                return readPayload();
            }
            // 0xF1 to 0xF6 and 0xF8 to 0xFE carry nothing in a file: ignored.
        }
    }

    // The event next() read, as the model holds it: a note on with velocity
    // 0 is a note off with velocity 64, a system-exclusive event's data
    // begins with its status byte.
    Q_ALWAYS_INLINE QMidiEvent* makeEvent(int track) const {
        auto* event = new QMidiEvent;
        event->track = track;
        event->tick = int(tick);
        switch (kind_) {
        case Kind::Channel:
            event->setMessage(quint32(status_) | quint32(first_) << 8 | quint32(second_) << 16);
            if (event->type == QMidiEvent::NoteOn && second_ == 0) {
                event->type = QMidiEvent::NoteOff;
                event->velocity = 64;
            }
            break;
        case Kind::Meta:
            event->type = QMidiEvent::Meta;
            event->number = metaType_;
            event->data = QByteArray(payload_, qsizetype(length_));
            break;
        case Kind::SysEx:
            event->type = QMidiEvent::SysEx;
            event->data = QByteArray(1, char(status_));
            event->data.reserve(qsizetype(length_) + 1);
            event->data.append(payload_, qsizetype(length_));
            break;
        }
        return event;
    }

    bool isTempoEvent() const { return kind_ == Kind::Meta && metaType_ == 0x51; }

    ByteCursor cursor;
    // The tick of the event read last.
    qint64 tick = 0;
    // Whether a channel message read so far had a data byte above 0x7F, of
    // which only the low 7 bits are kept (what the writer would store).
    bool maskedDataBytes = false;

private:
    Q_ALWAYS_INLINE Step readChannelMessage(quint8 channelStatus) {
        kind_ = Kind::Channel;
        status_ = channelStatus;
        const int messageKind = channelStatus >> 4;
        first_ = 0;
        second_ = 0;
        const bool oneDataByte = messageKind == 0xC || messageKind == 0xD;
        if (!cursor.readByte(first_) || (!oneDataByte && !cursor.readByte(second_)))
            return Step::Truncated;
        if ((first_ | second_) & 0x80) {
            maskedDataBytes = true;
            first_ &= 0x7F;
            second_ &= 0x7F;
        }
        return Step::Event;
    }

    // A length (VLQ) and that many bytes, which must lie within the chunk.
    Q_ALWAYS_INLINE Step readPayload() {
        if (!cursor.readVariableLengthQuantity(length_) ||
            cursor.limit - cursor.position < qint64(length_))
            return Step::Truncated;
        payload_ = reinterpret_cast<const char*>(cursor.bytes + cursor.position);
        cursor.position += length_;
        return Step::Event;
    }

    quint8 runningStatus_ = 0;
    qint64 lastPosition_ = -1;
    Kind kind_ = Kind::Channel;
    quint8 status_ = 0;
    quint8 first_ = 0;
    quint8 second_ = 0;
    quint8 metaType_ = 0;
    quint32 length_ = 0;
    const char* payload_ = nullptr;
};

// Reads the events of one track chunk, whose bytes the cursor's limit bounds.
// False when an event is incomplete, makes no progress or lies past the
// largest tick; what was read before it is kept. endOfTrack tells whether
// the track ended with its End of Track event; tooManyEvents, whether the
// file holds more events than a load reads.
bool readTrack(QMidiFile& file, const ByteCursor& cursor, int track, bool& endOfTrack,
               bool& tooManyEvents) {
    endOfTrack = false;
    const qsizetype eventLimit = eventLimitOfLoads;
    const qsizetype firstEvent = file.eventList.size();
    TrackDecoder decoder(cursor);
    for (;;) {
        const bool masked = decoder.maskedDataBytes;
        switch (decoder.next()) {
        case TrackDecoder::Step::Event:
            break;
        case TrackDecoder::Step::EndOfTrack:
            endOfTrack = true;
            QMidiFileInternals::endOfTrackTicks(file).insert(track, int(decoder.tick));
            // The track's events are the ones added since it began.
            QMidiFileInternals::lastLoadedEventTicks(file).insert(
                track, file.eventList.size() > firstEvent ? file.eventList.last()->tick : -1);
            return true;
        case TrackDecoder::Step::EndOfChunk:
            return true;
        case TrackDecoder::Step::Truncated:
            qDebug() << "QMidiFile::load: track" << track << "ends inside an event";
            return false;
        case TrackDecoder::Step::NoProgress:
            qDebug() << "QMidiFile::load: no progress in track" << track;
            return false;
        case TrackDecoder::Step::PastTick:
            qDebug() << "QMidiFile::load: track" << track << "goes past the largest tick";
            return false;
        }
        if (decoder.maskedDataBytes && !masked)
            qDebug() << "QMidiFile::load: track" << track
                     << "has data bytes above 0x7F; their low 7 bits are kept";
        QMidiEvent* event = decoder.makeEvent(track);
        file.addEvent(event->tick, event);
        if (file.eventList.size() > eventLimit) {
            qDebug() << "QMidiFile::load: more than" << eventLimit << "events";
            tooManyEvents = true;
            return false;
        }
    }
}

// Reads the RIFF wrapper, if there is one, and the header chunk; sets the
// file's format and division. Returns what is wrong, or null.
const char* readHeader(ByteCursor& cursor, QMidiFile& file, quint16& trackCount,
                       qint64& headerEnd) {
    quint32 headerLength = 0;
    if (cursor.readTag("RIFF")) {
        if (!cursor.skip(4) || !cursor.readTag("RMID"))
            return "QMidiFile::load: RIFF file is not of form type RMID";
        if (!cursor.readTag("data") || !cursor.skip(4))
            return "QMidiFile::load: RMID file has no data chunk";
    } else {
        cursor.position = 0;
    }
    if (!cursor.readTag("MThd") || !cursor.readUint32(headerLength))
        return "QMidiFile::load: no MThd header";
    headerEnd = cursor.position + headerLength;
    quint16 format = 0;
    quint8 division[2] = {0, 0};
    if (!cursor.readUint16(format) || !cursor.readUint16(trackCount) ||
        !cursor.readByte(division[0]) || !cursor.readByte(division[1]))
        return "QMidiFile::load: header is incomplete";
    file.fileFormat = format;
    // The first division byte as a signed number: -24, -25, -29 or -30 mean
    // SMPTE frames per second.
    const int smpte = division[0] >= 0x80 ? int(division[0]) - 0x100 : int(division[0]);
    if (smpte == QMidiFile::SMPTE24 || smpte == QMidiFile::SMPTE25 ||
        smpte == QMidiFile::SMPTE30DROP || smpte == QMidiFile::SMPTE30) {
        file.divisionType = smpte;
        file.resolution = division[1];
    } else {
        file.divisionType = QMidiFile::PPQ;
        file.resolution = division[0] << 8 | division[1];
    }
    return nullptr;
}

// One track chunk read by the merging reader: its decoder, standing at the
// event the stream offers next, and the tick of the last event taken.
struct TrackStream {
    TrackDecoder decoder;
    int track = 0;
    qint64 lastEventTick = -1;
};

enum class StreamStep { Event, End, HandOver };

// Moves to the track's next event that makes one in the model. End at the
// End of Track or the chunk's end; HandOver where readTrack would trace.
Q_ALWAYS_INLINE StreamStep nextEvent(QMidiFile& file, TrackStream& stream) {
    switch (stream.decoder.next()) {
    case TrackDecoder::Step::Event:
        return stream.decoder.maskedDataBytes ? StreamStep::HandOver : StreamStep::Event;
    case TrackDecoder::Step::EndOfTrack:
        QMidiFileInternals::endOfTrackTicks(file).insert(stream.track, int(stream.decoder.tick));
        QMidiFileInternals::lastLoadedEventTicks(file).insert(stream.track,
                                                              int(stream.lastEventTick));
        return StreamStep::End;
    case TrackDecoder::Step::EndOfChunk:
        return StreamStep::End;
    default:
        return StreamStep::HandOver;
    }
}

// The events the merging reader makes, in order, gathered in pieces of a
// fixed size; the file's list is then made once at its final size. A list
// grown by appending would hold up to twice the pointers it needs, and
// shrinking it copies them.
class EventPieces {
public:
    void append(QMidiEvent* event) {
        if (used_ == kPieceSize) {
            pieces_.emplace_back(new QMidiEvent*[kPieceSize]);
            used_ = 0;
        }
        pieces_.back()[used_++] = event;
        ++count_;
    }
    void moveTo(QList<QMidiEvent*>& list) {
        list = QList<QMidiEvent*>();
        list.reserve(count_); // exactly count, which resize alone would round up
        list.resize(count_);
        QMidiEvent** out = list.data();
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const std::size_t size = i + 1 == pieces_.size() ? used_ : kPieceSize;
            out = std::copy_n(pieces_[i].get(), size, out);
            pieces_[i].reset();
        }
        pieces_.clear();
        used_ = kPieceSize;
        count_ = 0;
    }
    qsizetype size() const { return count_; }
    // Deletes the events not yet moved.
    ~EventPieces() {
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const std::size_t size = i + 1 == pieces_.size() ? used_ : kPieceSize;
            for (std::size_t k = 0; k < size; ++k)
                delete pieces_[i][k];
        }
    }

private:
    static constexpr std::size_t kPieceSize = 65536;
    std::vector<std::unique_ptr<QMidiEvent*[]>> pieces_;
    std::size_t used_ = kPieceSize;
    qsizetype count_ = 0;
};

// Creates the event the stream stands at.
void takeEvent(QMidiFile& file, EventPieces& events, TrackStream& stream) {
    QMidiEvent* event = stream.decoder.makeEvent(stream.track);
    events.append(event);
    stream.lastEventTick = stream.decoder.tick;
    if (stream.track == 0 && stream.decoder.isTempoEvent())
        file.tempoEventList.append(event);
}

// Reads a file whose tracks are all whole and well formed, merging the
// tracks as it goes, so that the events are made in time order (equal ticks
// in track order, as the stable sort leaves them) and need no sorting.
// False, with the model half made, on anything the full reader would trace:
// it then reads the file instead.
bool readMergingTracks(QMidiFile& file, const QByteArray& input) {
    ByteCursor header(reinterpret_cast<const uchar*>(input.constData()), input.size());
    quint16 trackCount = 0;
    qint64 headerEnd = 0;
    if (readHeader(header, file, trackCount, headerEnd))
        return false;
    std::vector<TrackStream> streams;
    streams.reserve(trackCount);
    qint64 chunkStart = headerEnd;
    for (int k = 0; k < trackCount; ++k) {
        if (chunkStart < 0 || chunkStart >= header.size)
            return false;
        ByteCursor cursor = header;
        cursor.position = chunkStart;
        cursor.limit = cursor.size;
        quint32 length = 0;
        if (!cursor.readTag("MTrk") || !cursor.readUint32(length))
            return false;
        const qint64 end = cursor.position + qint64(length);
        if (end > cursor.size)
            return false;
        cursor.limit = end;
        TrackStream stream{TrackDecoder(cursor)};
        stream.track = file.createTrack();
        streams.push_back(stream);
        chunkStart = end;
    }

    // A heap of the streams that have an event, the earliest (tick, track)
    // at the top.
    std::vector<TrackStream*> heap;
    heap.reserve(streams.size());
    for (TrackStream& stream : streams) {
        switch (nextEvent(file, stream)) {
        case StreamStep::Event:
            heap.push_back(&stream);
            break;
        case StreamStep::End:
            break;
        case StreamStep::HandOver:
            return false;
        }
    }
    // The streams lie in track order, so the lower address is the lower
    // track.
    const auto before = [](const TrackStream* a, const TrackStream* b) {
        return a->decoder.tick < b->decoder.tick || (a->decoder.tick == b->decoder.tick && a < b);
    };
    std::sort(heap.begin(), heap.end(), before); // a sorted array is a heap
    EventPieces events;
    const qsizetype eventLimit = eventLimitOfLoads;
    while (!heap.empty()) {
        TrackStream* top = heap.front();
        if (events.size() >= eventLimit)
            return false;
        takeEvent(file, events, *top);
        const StreamStep step = nextEvent(file, *top);
        if (step == StreamStep::HandOver)
            return false;
        if (step == StreamStep::End) {
            top = heap.back();
            heap.pop_back();
            if (heap.empty())
                break;
        }
        // Sift the top down to its place.
        std::size_t at = 0;
        const std::size_t count = heap.size();
        for (;;) {
            std::size_t child = 2 * at + 1;
            if (child >= count)
                break;
            if (child + 1 < count && before(heap[child + 1], heap[child]))
                ++child;
            if (!before(heap[child], top))
                break;
            heap[at] = heap[child];
            at = child;
        }
        heap[at] = top;
    }
    events.moveTo(file.eventList);
    return true;
}

bool readStandardMidiFile(QMidiFile& file, const QByteArray& input) {
    ByteCursor cursor(reinterpret_cast<const uchar*>(input.constData()), input.size());
    quint16 trackCount = 0;
    qint64 headerEnd = 0;
    if (const char* problem = readHeader(cursor, file, trackCount, headerEnd)) {
        qDebug() << problem;
        return false;
    }

    bool complete = true;
    qint64 chunkStart = headerEnd;
    for (int k = 0; k < trackCount; ++k) {
        cursor.limit = cursor.size;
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
        const int track = file.createTrack();
        const qint64 declaredEnd = cursor.position + qint64(length);
        const bool pastEnd = declaredEnd > cursor.size;
        if (pastEnd)
            qDebug() << "QMidiFile::load: track" << track << "claims more bytes than the file has";
        cursor.limit = std::min(declaredEnd, cursor.size);
        bool endOfTrack = false;
        bool tooManyEvents = false;
        // A track that claims more than the file holds is still whole when
        // its End of Track lies within the file; without it, its end is lost.
        if (!readTrack(file, cursor, track, endOfTrack, tooManyEvents) || (pastEnd && !endOfTrack))
            complete = false;
        if (tooManyEvents) {
            file.clear();
            return false;
        }
        chunkStart = declaredEnd;
    }
    return complete;
}

bool isSmpteCode(int code) {
    return code == QMidiFile::SMPTE24 || code == QMidiFile::SMPTE25 ||
           code == QMidiFile::SMPTE30DROP || code == QMidiFile::SMPTE30;
}

enum class EventCheck { Writable, Nothing, Refused };

// Whether an event can be written as it is: Nothing for one that carries
// nothing to write, Refused (with a trace, if asked for) for one the format
// cannot hold faithfully.
EventCheck checkEvent(const QMidiEvent& event, bool trace) {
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
        if ((event.number & 0x7F) == 0x2F) {
            if (trace)
                qDebug() << "QMidiFile::save: meta type" << event.number
                         << "would be written as End of Track";
            return EventCheck::Refused;
        }
        if (quint64(event.data.size()) > kMaxVariableLengthQuantity) {
            if (trace)
                qDebug() << "QMidiFile::save: meta event too long";
            return EventCheck::Refused;
        }
        return EventCheck::Writable;
    case QMidiEvent::SysEx: {
        if (event.data.isEmpty())
            return EventCheck::Nothing;
        const quint8 status = quint8(event.data.at(0));
        if (status != 0xF0 && status != 0xF7) {
            if (trace)
                qDebug() << "QMidiFile::save: system-exclusive event without its status byte";
            return EventCheck::Refused;
        }
        if (quint64(event.data.size() - 1) > kMaxVariableLengthQuantity) {
            if (trace)
                qDebug() << "QMidiFile::save: system-exclusive event too long";
            return EventCheck::Refused;
        }
        return EventCheck::Writable;
    }
    default:
        return EventCheck::Nothing;
    }
}

// The number of bytes writeEventBytes writes for an event checkEvent found
// writable.
qint64 eventByteCount(const QMidiEvent& event) {
    switch (event.type) {
    case QMidiEvent::Meta:
        return 2 + variableLengthQuantitySize(quint32(event.data.size())) + event.data.size();
    case QMidiEvent::SysEx:
        return event.data.size() + variableLengthQuantitySize(quint32(event.data.size() - 1));
    default: {
        quint32 message = 0;
        return channelMessage(event, ChannelMessageForm::File, &message);
    }
    }
}

// The event with its full status byte (no running status), after checkEvent
// found it writable; returns the position after it.
char* writeEventBytes(char* out, const QMidiEvent& event) {
    switch (event.type) {
    case QMidiEvent::Meta:
        *out++ = char(0xFF);
        *out++ = char(event.number & 0x7F);
        out = writeVariableLengthQuantity(out, quint32(event.data.size()));
        std::copy(event.data.cbegin(), event.data.cend(), out);
        return out + event.data.size();
    case QMidiEvent::SysEx:
        // The status byte the reader kept as the first data byte.
        *out++ = event.data.at(0);
        out = writeVariableLengthQuantity(out, quint32(event.data.size() - 1));
        std::copy(event.data.cbegin() + 1, event.data.cend(), out);
        return out + event.data.size() - 1;
    default: {
        quint32 message = 0;
        const int length = channelMessage(event, ChannelMessageForm::File, &message);
        for (int i = 0; i < length; ++i)
            *out++ = char((message >> (8 * i)) & 0xFF);
        return out;
    }
    }
}

void appendEventBytes(QByteArray& bytes, const QMidiEvent& event) {
    const qsizetype at = bytes.size();
    bytes.resize(at + eventByteCount(event));
    writeEventBytes(bytes.data() + at, event);
}

// Writes the header and every track chunk in two passes over the events: one
// that checks each event and counts its track's bytes, one that writes each
// event straight into its track's place in the output. False, writing
// nothing, on anything the track-by-track writer would trace or refuse.
bool writeTracksInOnePass(const QMidiFile& file, const QByteArray& header, QByteArray* out) {
    struct Track {
        int number = 0;
        qint64 previousTick = 0;
        qint64 endDelta = 0;
        qint64 size = 0;
        char* write = nullptr;
        bool hasEvents = false;
    };
    std::vector<Track> tracks;
    QHash<int, int> indexOfTrack;
    int largest = -1;
    bool small = true;
    for (int number : file.trackList) {
        if (indexOfTrack.contains(number))
            continue;
        indexOfTrack.insert(number, int(tracks.size()));
        Track track;
        track.number = number;
        tracks.push_back(track);
        small = small && number >= 0 && number < 0x20000;
        largest = std::max(largest, number);
    }
    // Track numbers are nearly always small: a table instead of a hash.
    std::vector<int> indexOfSmall;
    if (small) {
        indexOfSmall.assign(std::size_t(largest + 1), -1);
        for (std::size_t i = 0; i < tracks.size(); ++i)
            indexOfSmall[std::size_t(tracks[i].number)] = int(i);
    }
    const auto trackOf = [&](int number) -> Track* {
        int index = -1;
        if (small)
            index = number >= 0 && number <= largest ? indexOfSmall[std::size_t(number)] : -1;
        else
            index = indexOfTrack.value(number, -1);
        return index < 0 ? nullptr : &tracks[std::size_t(index)];
    };

    for (const QMidiEvent* event : file.eventList) {
        Track* track = trackOf(event->track);
        if (!track)
            continue;
        const qint64 delta = event->tick - track->previousTick;
        if (delta < 0 || delta > kMaxVariableLengthQuantity ||
            checkEvent(*event, false) != EventCheck::Writable)
            return false;
        track->size += variableLengthQuantitySize(quint32(delta)) + eventByteCount(*event);
        track->previousTick = event->tick;
        track->hasEvents = true;
    }
    for (Track& track : tracks) {
        const qint64 endTick = QMidiFileInternals::endTickToWrite(
            file, track.number, track.previousTick, track.hasEvents);
        track.endDelta = endTick - track.previousTick;
        if (track.endDelta > kMaxVariableLengthQuantity)
            return false;
        track.size += variableLengthQuantitySize(quint32(track.endDelta)) + 3;
        if (track.size > qint64(0xFFFFFFFF))
            return false;
    }

    qint64 total = header.size();
    for (int number : file.trackList)
        total += 8 + trackOf(number)->size;
    QByteArray bytes(qsizetype(total), Qt::Uninitialized);
    char* const start = bytes.data();
    std::copy(header.cbegin(), header.cend(), start);
    // Each track's place; a track listed twice is written twice.
    std::vector<std::pair<char*, const Track*>> copies;
    char* chunk = start + header.size();
    for (int number : file.trackList) {
        Track* track = trackOf(number);
        std::copy_n("MTrk", 4, chunk);
        qToBigEndian(quint32(track->size), chunk + 4);
        if (track->write)
            copies.emplace_back(chunk + 8, track);
        else
            track->write = chunk + 8;
        chunk += 8 + track->size;
    }
    std::vector<char*> trackStarts;
    for (Track& track : tracks) {
        trackStarts.push_back(track.write);
        track.previousTick = 0;
    }
    for (const QMidiEvent* event : file.eventList) {
        Track* track = trackOf(event->track);
        if (!track)
            continue;
        track->write =
            writeVariableLengthQuantity(track->write, quint32(event->tick - track->previousTick));
        track->write = writeEventBytes(track->write, *event);
        track->previousTick = event->tick;
    }
    for (Track& track : tracks) {
        char* end = writeVariableLengthQuantity(track.write, quint32(track.endDelta));
        std::copy_n("\xFF\x2F\x00", 3, end);
    }
    for (const auto& copy : copies) {
        const char* from = trackStarts[std::size_t(copy.second - tracks.data())];
        std::copy_n(from, copy.second->size, copy.first);
    }
    *out = bytes;
    return true;
}

} // namespace

bool QMidiFileInternals::loadFromData(QMidiFile& file, const QByteArray& bytes, bool merging) {
    file.clear();
    bool complete = true;
    {
        // Sorting is off while the reader adds events, and on again on every
        // return.
        file.sortDisabled = true;
        const auto sortAgain = qScopeGuard([&file] { file.sortDisabled = false; });
        if (!merging || !readMergingTracks(file, bytes)) {
            file.clear();
            complete = readStandardMidiFile(file, bytes);
        }
    }
    file.sort();
    return complete;
}

bool QMidiFileInternals::loadMergingOnly(QMidiFile& file, const QByteArray& bytes) {
    file.clear();
    file.sortDisabled = true;
    const bool read = readMergingTracks(file, bytes);
    file.sortDisabled = false;
    file.sort();
    return read;
}

qsizetype QMidiFileInternals::eventLimit() {
    return eventLimitOfLoads;
}

void QMidiFileInternals::setEventLimit(qsizetype limit) {
    eventLimitOfLoads = limit;
}

bool QMidiFile::loadFromData(const QByteArray& bytes) {
    return QMidiFileInternals::loadFromData(*this, bytes, true);
}

bool QMidiFile::load(QString fileName) {
    clear();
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
    if (info.size() > kMaxFileSize) {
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
    if (bytes.size() > kMaxFileSize) {
        qDebug() << "QMidiFile::load: file too large" << fileName << bytes.size();
        return false;
    }
    return loadFromData(bytes);
}

bool QMidiFile::saveToData(QByteArray* out) const {
    return QMidiFileInternals::saveToData(*this, out, true);
}

bool QMidiFileInternals::saveToData(const QMidiFile& file, QByteArray* out, bool onePass) {
    const QList<int>& trackList = file.trackList;
    const QList<QMidiEvent*>& eventList = file.eventList;
    const int fileFormat = file.fileFormat;
    const int divisionType = file.divisionType;
    const int resolution = file.resolution;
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
    if (divisionType == QMidiFile::PPQ) {
        // A first byte that reads as an SMPTE code would come back as SMPTE.
        if (resolution < 0 || resolution > 0xFFFF || isSmpteCode((resolution >> 8) - 0x100)) {
            qDebug() << "QMidiFile::save: resolution cannot be written" << resolution;
            return false;
        }
        appendUint16(bytes, quint16(resolution));
    } else if (isSmpteCode(divisionType)) {
        if (resolution < 0 || resolution > 0xFF) {
            qDebug() << "QMidiFile::save: resolution cannot be written" << resolution;
            return false;
        }
        bytes.append(char(divisionType));
        bytes.append(char(resolution));
    } else {
        qDebug() << "QMidiFile::save: division type cannot be written" << divisionType;
        return false;
    }
    if (onePass && writeTracksInOnePass(file, bytes, out))
        return true;

    // The events of each track in list order, gathered in one pass (the same
    // lists as eventsForTrack, without a scan of all events per track).
    QHash<int, QList<const QMidiEvent*>> eventsOfTrack;
    for (const QMidiEvent* event : eventList)
        eventsOfTrack[event->track].append(event);

    for (int track : trackList) {
        bytes.append("MTrk", 4);
        const qsizetype lengthAt = bytes.size();
        appendUint32(bytes, 0);
        const qsizetype eventsStart = bytes.size();
        const QList<const QMidiEvent*> events = eventsOfTrack.value(track);
        qint64 previousTick = 0;
        qint64 lastTick = 0;
        for (const QMidiEvent* event : events) {
            if (event->tick < lastTick) {
                qDebug() << "QMidiFile::save: events of track" << track << "out of tick order";
                return false;
            }
            lastTick = event->tick;
            switch (checkEvent(*event, true)) {
            case EventCheck::Refused:
                return false;
            case EventCheck::Nothing:
                // The next delta counts from the previous event written.
                qDebug() << "QMidiFile::save: skipping an event without content at tick"
                         << event->tick;
                continue;
            case EventCheck::Writable:
                break;
            }
            const qint64 delta = event->tick - previousTick;
            if (delta > kMaxVariableLengthQuantity) {
                qDebug() << "QMidiFile::save: delta time too large in track" << track;
                return false;
            }
            appendVariableLengthQuantity(bytes, quint32(delta));
            appendEventBytes(bytes, *event);
            previousTick = event->tick;
        }
        // End of Track where the file that was read had it while the track's
        // last events are there, and never before the track's last event.
        const qint64 endTick = QMidiFileInternals::endTickToWrite(
            file, track, events.isEmpty() ? 0 : events.last()->tick, !events.isEmpty());
        const qint64 endDelta = endTick - previousTick;
        if (endDelta < 0 || endDelta > kMaxVariableLengthQuantity) {
            qDebug() << "QMidiFile::save: end of track" << track << "cannot be written";
            return false;
        }
        appendVariableLengthQuantity(bytes, quint32(endDelta));
        bytes.append("\xFF\x2F\x00", 3);
        const qint64 length = bytes.size() - eventsStart;
        if (length > qint64(0xFFFFFFFF)) {
            qDebug() << "QMidiFile::save: track" << track << "too long";
            return false;
        }
        qToBigEndian(quint32(length), bytes.data() + lengthAt);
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
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qDebug() << "QMidiFile::save: cannot write" << fileName << file.errorString();
        return false;
    }
    return true;
}

quint16 read_uint16(QFile* file) {
    uchar bytes[2] = {0, 0};
    file->read(reinterpret_cast<char*>(bytes), 2);
    return qFromBigEndian<quint16>(bytes);
}

quint32 read_uint32(QFile* file) {
    uchar bytes[4] = {0, 0, 0, 0};
    file->read(reinterpret_cast<char*>(bytes), 4);
    return qFromBigEndian<quint32>(bytes);
}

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

int interpret_int16(uchar* bytes) {
    return qFromBigEndian<qint16>(bytes);
}

int interpret_uint16(uchar* bytes) {
    return qFromBigEndian<quint16>(bytes);
}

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

void write_variable_length_quantity(QFile* file, quint32 value) {
    QByteArray bytes;
    appendVariableLengthQuantity(bytes, value);
    file->write(bytes);
}
