#pragma once

#include <QMap>
#include <QString>

#include <functional>

class QCheckBox;
class QMidiOut;

// Turns a (parameter name, channel, value) triple into one Control Change for
// the device and paces consecutive sends 10 ms apart.
class MidiController {
public:
    explicit MidiController(QMidiOut* midiOut);

    bool sendControlChange(int enabled, const QString& name, int channel, int value);
    bool sendControlChange_ab(int enabled, const QString& name, int channel, int value,
                              QCheckBox* box);

    // The pause after every built message; it keeps the GUI thread's event
    // loop running.
    static constexpr int kPauseMs = 10;

    QMidiOut* midiOut;
    QMap<QString, int> eqControlMap;
    QMap<QString, int> controlMap;
    QMap<QString, int> defaultValueMap;

    // Run at once, before the pause, when a send failed because the output's
    // destination is gone (unplugged, or replugged as a new endpoint); the
    // window runs its device check from it.
    std::function<void()> destinationLost;

private:
    // Runs destinationLost when the send just made failed for want of its
    // destination.
    void noticeLostDestination() const;
    // The pause after a built message.
    static void pace();
    // Builds the three bytes for a send, or returns false when nothing may go out.
    bool buildMessage(int enabled, const QString& name, int channel, int value,
                      QByteArray* bytes) const;
};
