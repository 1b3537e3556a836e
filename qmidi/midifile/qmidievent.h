#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>

// One timed event of a MIDI file: a channel message, a meta event or a
// system-exclusive event, with its time in ticks and its track.
class QMidiEvent {
public:
    enum EventType {
        Invalid = -1,
        NoteOn = 0,
        NoteOff = 1,
        KeyPressure = 2,
        ChannelPressure = 3,
        ControlChange = 4,
        ProgramChange = 5,
        PitchWheel = 6,
        Meta = 7,
        SysEx = 8
    };

    QMidiEvent();
    ~QMidiEvent();

    // Events are carved out of large blocks: a file holds millions of them,
    // and one heap allocation each costs time and memory. new and delete
    // work as usual.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size) noexcept;
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void*, void*) noexcept {}

    // The channel message packed as status | data1 << 8 | data2 << 16;
    // 0 for Invalid, Meta and SysEx events.
    quint32 message() const;
    // Sets the type, the voice and the data members from a packed channel
    // message; a status below 0x80 or from 0xF0 up changes nothing.
    void setMessage(quint32 message);

    // Beats per minute of a Set Tempo meta event; -1.0 for any other event,
    // and for one whose data holds fewer than three bytes or a value of 0.
    float tempo() const;

    int voice;
    int note;
    int velocity;
    int amount;
    int number;
    int value;
    int numerator;
    int denominator;
    QByteArray data;
    int tick;
    EventType type;
    int track;
};
