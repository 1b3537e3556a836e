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

struct Named {
    const char* name;
    QByteArray bytes;
};

// Every fixture, for seeding the fuzzer.
inline QList<Named> all() {
    return {{"writerForm", writerForm()},
            {"runningStatus", runningStatus()},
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
