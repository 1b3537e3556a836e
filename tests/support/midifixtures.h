#pragma once

// Small Standard MIDI Files as byte strings, shared by the MIDI file tests,
// the fuzzer's seed corpus and the benchmark. Track bodies are written in
// hexadecimal (blanks ignored); chunk lengths are counted by chunk().

#include <QByteArray>
#include <QList>

namespace MidiFixtures {

inline QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text));
}

inline QByteArray uint32(quint32 value) {
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
    return bytes;
}

// A chunk: four-byte tag, big-endian length of the body, the body.
inline QByteArray chunk(const char* tag, const QByteArray& body) {
    return QByteArray(tag, 4) + uint32(quint32(body.size())) + body;
}

// A chunk whose length field claims `length` bytes whatever the body holds.
inline QByteArray chunkClaiming(const char* tag, quint32 length, const QByteArray& body) {
    return QByteArray(tag, 4) + uint32(length) + body;
}

// MThd with length 6; format, track count and division as hex text.
inline QByteArray header(const char* formatTracksDivision) {
    return chunk("MThd", hex(formatTracksDivision));
}

inline QByteArray riff(const QByteArray& smf, const char* form = "RMID") {
    const QByteArray data = chunk("data", smf);
    return QByteArray("RIFF", 4) + uint32(quint32(data.size() + 4)) + QByteArray(form, 4) + data;
}

// Format 0 at 480 PPQ in exactly the writer's form: header length 6, every
// status byte written, no note on with velocity 0, End of Track right after
// the last event. Track name "Test", tempo 120, program 5, a note of 480
// ticks, control 7 = 100, pitch wheel centre, channel pressure 100, key
// pressure, a system-exclusive message, a delta of 200 and another note.
inline QByteArray writerForm() {
    return header("0000 0001 01E0") + chunk("MTrk", hex("00 FF03 04 54657374"
                                                        "00 FF51 03 07A120"
                                                        "00 C0 05"
                                                        "00 90 3C 40"
                                                        "8360 80 3C 40"
                                                        "00 B0 07 64"
                                                        "00 E0 00 40"
                                                        "00 D0 64"
                                                        "00 A0 3C 20"
                                                        "00 F0 05 7E7F0901F7"
                                                        "8148 91 3E 50"
                                                        "FF7F 81 3E 40"
                                                        "00 FF2F00"));
}

// Running status: two note ons, two note ons with velocity 0 (read as note
// offs), then control changes on another channel.
inline QByteArray runningStatus() {
    return header("0000 0001 0060") + chunk("MTrk", hex("00 90 3C 40"
                                                        "00 3E 40"
                                                        "60 3C 00"
                                                        "00 3E 00"
                                                        "00 B1 40 7F"
                                                        "10 40 00"
                                                        "00 FF2F00"));
}

// Running status that carries on past a text meta event, a
// system-exclusive message and a track name: the notes after them continue
// the note ons, the note offs as note ons with velocity 0.
inline QByteArray runningStatusAcrossMeta() {
    return header("0000 0001 0060") + chunk("MTrk", hex("00 92 3C 40"
                                                        "00 FF01 02 7070"
                                                        "00 3E 40"
                                                        "30 F0 03 7E 01 F7"
                                                        "30 3C 00"
                                                        "00 FF03 01 41"
                                                        "00 3E 00"
                                                        "00 FF2F00"));
}

// Note on with velocity 0, with its own status byte.
inline QByteArray velocityZero() {
    return header("0000 0001 01E0") + chunk("MTrk", hex("00 92 45 00 00 FF2F00"));
}

// Format 1 with two tracks: a tempo map track and a note track; bytes after
// End of Track up to the chunk's end are skipped.
inline QByteArray twoTracks() {
    return header("0001 0002 01E0") +
           chunk("MTrk", hex("00 FF51 03 0F4240 00 FF58 04 04021808 00 FF2F00 DEADBEEF")) +
           chunk("MTrk", hex("00 FF03 03 416263 00 C9 00 00 99 24 64 60 89 24 40 00 FF2F00"));
}

// SMPTE 25 frames per second, 40 ticks per frame.
inline QByteArray smpte25() {
    return header("0000 0001 E728") + chunk("MTrk", hex("00 90 3C 40 8768 80 3C 40 00 FF2F00"));
}

// E4 is no SMPTE code: PPQ with resolution 0xE428.
inline QByteArray ppqE428() {
    return header("0000 0001 E428") + chunk("MTrk", hex("00 90 3C 40 00 FF2F00"));
}

inline QByteArray rmid() {
    return riff(writerForm());
}

inline QByteArray wrongRiffForm() {
    return riff(writerForm(), "WAVE");
}

// The header declares three tracks, the file holds one.
inline QByteArray fewerTracks() {
    return header("0001 0003 01E0") + chunk("MTrk", hex("00 90 3C 40 00 FF2F00"));
}

// The first track's chunk ends inside a note on; reading goes on with the
// second track at the first chunk's declared end.
inline QByteArray truncatedTrack() {
    return header("0001 0002 01E0") + chunk("MTrk", hex("00 90 3C 40 00 90 3E")) +
           chunk("MTrk", hex("00 C0 07 00 FF2F00"));
}

// A track chunk that claims 0x10000 bytes of a file that ends much earlier.
inline QByteArray chunkPastEnd() {
    return header("0000 0001 01E0") + chunkClaiming("MTrk", 0x10000, hex("00 90 3C 40 10 80 3C"));
}

// Declared lengths far beyond the input: a meta event with a five-byte
// length and a system-exclusive event of 0x0FFFFFFF bytes.
inline QByteArray hugeLengths() {
    return header("0001 0002 01E0") + chunk("MTrk", hex("00 90 3C 40 00 FF01 8FFFFFFF7F 41")) +
           chunk("MTrk", hex("00 F0 FFFFFF7F F7"));
}

// Resolution 0.
inline QByteArray zeroResolution() {
    return header("0000 0001 0000") + chunk("MTrk", hex("00 90 3C 40 8360 80 3C 40 00 FF2F00"));
}

// A Set Tempo event with only two data bytes, and one with a value of 0.
inline QByteArray shortTempo() {
    return header("0000 0001 01E0") +
           chunk("MTrk", hex("00 FF51 02 07A1 00 FF51 03 000000 8768 90 3C 40 00 FF2F00"));
}

// Deltas that add up to exactly the largest tick (eight of 0x0FFFFFFF and
// one of 7), then one more tick.
inline QByteArray tickOverflow() {
    return header("0000 0001 01E0") +
           chunk("MTrk", hex("00 90 3C 40") + hex("FFFFFF7F A0 3C 01").repeated(8) +
                             hex("07 80 3C 40 01 90 3C 40 00 FF2F00"));
}

// Format 1 in the writer's form whose tracks end after their last events: a
// conductor track ending at tick 269568, a note track ending 1000 ticks after
// its last event, an empty track ending at 1000 and a track ending at its
// last event.
inline QByteArray endsAfterLastEvents() {
    return header("0001 0004 01E0") +
           chunk("MTrk", hex("00 FF51 03 07A120 00 FF58 04 04021808 90BA00 FF2F00")) +
           chunk("MTrk", hex("00 C0 05 00 90 3C 40 8360 80 3C 40 8768 FF2F00")) +
           chunk("MTrk", hex("8768 FF2F00")) +
           chunk("MTrk", hex("00 90 40 40 8360 80 40 40 00 FF2F00"));
}

namespace Generated {

inline void appendQuantity(QByteArray& bytes, quint32 value) {
    char groups[4];
    int count = 0;
    do {
        groups[count++] = char(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count > 1)
        bytes.append(char(groups[--count] | 0x80));
    bytes.append(groups[0]);
}

inline void appendUint32Bytes(QByteArray& bytes, quint32 value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((value >> shift) & 0xFF));
}

// One track of about `size` bytes: notes in running status (note offs as note
// ons with velocity 0), controller sweeps, a text meta event and a
// system-exclusive message now and then; track 0 also changes the tempo.
inline QByteArray trackBody(int track, qint64 size) {
    QByteArray body;
    body.reserve(qsizetype(size + 64));
    const char voice = char(track % 16);
    int step = 0;
    while (body.size() < size) {
        const int note = 36 + (step * 7 + track) % 48;
        appendQuantity(body, 0);
        body.append(char(0x90 | voice));
        body.append(char(note));
        body.append(char(100));
        appendQuantity(body, 160);
        body.append(char(note)); // running status: note off as velocity 0
        body.append(char(0));
        appendQuantity(body, 0);
        body.append(char(note + 4));
        body.append(char(90));
        appendQuantity(body, 240);
        body.append(char(note + 4));
        body.append(char(0));
        appendQuantity(body, 130);
        body.append(char(0xB0 | voice));
        body.append(char(1));
        body.append(char(step % 128));
        appendQuantity(body, 130);
        body.append(char(1)); // running status controller
        body.append(char((step + 1) % 128));
        if (step % 16 == 0) {
            appendQuantity(body, 0);
            body.append("\xFF\x01", 2);
            const QByteArray text = "bar " + QByteArray::number(step / 16);
            appendQuantity(body, quint32(text.size()));
            body.append(text);
        }
        if (step % 64 == 0) {
            appendQuantity(body, 0);
            body.append(char(0xF0));
            appendQuantity(body, 9);
            body.append("\x41\x10\x42\x12\x40\x00\x7F\x00\xF7", 9);
        }
        if (track == 0 && step % 32 == 0) {
            appendQuantity(body, 0);
            body.append("\xFF\x51\x03", 3);
            const quint32 tempo = 400000 + quint32(step % 5) * 50000;
            body.append(char(tempo >> 16));
            body.append(char((tempo >> 8) & 0xFF));
            body.append(char(tempo & 0xFF));
        }
        ++step;
    }
    body.append("\x00\xFF\x2F\x00", 4);
    return body;
}

// A large file of about size bytes in the given number of tracks, in the
// forms real files use; the benchmark's input.
inline QByteArray generated(qint64 size, int tracks) {
    QByteArray bytes("MThd\x00\x00\x00\x06\x00\x01", 10);
    bytes.append(char(tracks >> 8));
    bytes.append(char(tracks & 0xFF));
    bytes.append("\x01\xE0", 2);
    for (int t = 0; t < tracks; ++t) {
        const QByteArray body = trackBody(t, size / tracks);
        bytes.append("MTrk", 4);
        appendUint32Bytes(bytes, quint32(body.size()));
        bytes.append(body);
    }
    return bytes;
}

} // namespace Generated

using Generated::generated;

struct Named {
    const char* name;
    QByteArray bytes;
};

// Every fixture, for seeding the fuzzer.
inline QList<Named> all() {
    return {{"writerForm", writerForm()},
            {"runningStatus", runningStatus()},
            {"runningStatusAcrossMeta", runningStatusAcrossMeta()},
            {"velocityZero", velocityZero()},
            {"twoTracks", twoTracks()},
            {"smpte25", smpte25()},
            {"ppqE428", ppqE428()},
            {"rmid", rmid()},
            {"wrongRiffForm", wrongRiffForm()},
            {"fewerTracks", fewerTracks()},
            {"truncatedTrack", truncatedTrack()},
            {"chunkPastEnd", chunkPastEnd()},
            {"hugeLengths", hugeLengths()},
            {"zeroResolution", zeroResolution()},
            {"shortTempo", shortTempo()},
            {"tickOverflow", tickOverflow()},
            {"endsAfterLastEvents", endsAfterLastEvents()}};
}

} // namespace MidiFixtures
