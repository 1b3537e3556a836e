#pragma once

#include <QByteArray>

#include <initializer_list>

// Byte strings for expected MIDI traffic, written from the protocol's numbers.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

// One Control Change: status byte (0xBF channel 15, 0xBE channel 14),
// controller, value.
inline QByteArray cc(int status, int controller, int value) {
    return bytes({status, controller, value});
}
