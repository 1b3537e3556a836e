#include "midifile/qmidievent.h"

QMidiEvent::QMidiEvent()
    : voice(-1), note(-1), velocity(-1), amount(-1), number(-1), value(-1), numerator(-1),
      denominator(-1), tick(-1), type(Invalid), track(-1) {}

QMidiEvent::~QMidiEvent() = default;

quint32 QMidiEvent::message() const {
    quint32 byte0 = 0;
    quint32 byte1 = 0;
    quint32 byte2 = 0;
    switch (type) {
    case NoteOn:
        byte0 = 0x90u | quint32(voice);
        byte1 = quint32(note);
        byte2 = quint32(velocity);
        break;
    case NoteOff:
        byte0 = 0x80u | quint32(voice);
        byte1 = quint32(note);
        byte2 = quint32(velocity);
        break;
    case KeyPressure:
        byte0 = 0xA0u | quint32(voice);
        byte1 = quint32(note);
        byte2 = quint32(amount);
        break;
    case ChannelPressure:
        byte0 = 0xD0u | quint32(voice);
        byte1 = quint32(amount);
        break;
    case ControlChange:
        byte0 = 0xB0u | quint32(voice);
        byte1 = quint32(number);
        byte2 = quint32(value);
        break;
    case ProgramChange:
        byte0 = 0xC0u | quint32(voice);
        byte1 = quint32(number);
        break;
    case PitchWheel:
        byte0 = 0xE0u | quint32(voice);
        byte1 = quint32(value) & 0x7Fu;
        byte2 = (quint32(value) >> 7) & 0xFFu;
        break;
    default:
        return 0;
    }
    return (byte0 & 0xFFu) | (byte1 & 0xFFu) << 8 | (byte2 & 0xFFu) << 16;
}

void QMidiEvent::setMessage(quint32 message) {
    const int status = int(message & 0xFFu);
    const int d1 = int((message >> 8) & 0xFFu);
    const int d2 = int((message >> 16) & 0xFFu);
    if (status < 0x80 || status >= 0xF0)
        return;
    voice = status & 0x0F;
    switch (status >> 4) {
    case 0x8:
        type = NoteOff;
        note = d1;
        velocity = d2;
        break;
    case 0x9:
        type = NoteOn;
        note = d1;
        velocity = d2;
        break;
    case 0xA:
        type = KeyPressure;
        note = d1;
        amount = d2;
        break;
    case 0xB:
        type = ControlChange;
        number = d1;
        value = d2;
        break;
    case 0xC:
        type = ProgramChange;
        number = d1;
        break;
    case 0xD:
        type = ChannelPressure;
        amount = d1;
        break;
    case 0xE:
        type = PitchWheel;
        value = d2 << 7 | d1;
        break;
    }
}

float QMidiEvent::tempo() const {
    if (type != Meta || number != 0x51 || data.size() < 3)
        return -1.0f;
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 microseconds = quint32(bytes[0]) << 16 | quint32(bytes[1]) << 8 | bytes[2];
    if (microseconds == 0)
        return -1.0f;
    return float(60000000.0 / microseconds);
}
