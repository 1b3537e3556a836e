/*
 * Looks a parameter name up in the table of its channel and hands the output a three-byte message
 * of status, controller and value. Both send methods go through the same checks first, and a
 * refused message reaches neither the port nor the pause. The paced send handles events before it
 * returns, so slots, further sends included, can run inside it; the other returns without waiting.
 */
#include "device/midicontroller.h"
#include "device/senderpause.h"

#include "midi/qmidiout.h"
#include "protocol/deviceprotocol.h"

#include <QCheckBox>
#include <QDebug>
#include <QVariant>

MidiController::MidiController(QMidiOut* out)
    : midiOut(out), eqControlMap(DeviceProtocol::equaliserParameters()),
      controlMap(DeviceProtocol::effectParameters()) {}

bool MidiController::buildMessage(int enabled, const QString& name, int channel, int value,
                                  QByteArray* bytes) const {
    if (enabled == 0)
        return false;
    if (channel != DeviceProtocol::kEqualiserChannel && channel != DeviceProtocol::kEffectChannel)
        return false;
    const QMap<QString, int>& table =
        channel == DeviceProtocol::kEqualiserChannel ? eqControlMap : controlMap;
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    const int controller = it.value();
    // An entry of -1 is refused here, as the mask below would turn it into the data byte 0xFF.
    if (controller == -1)
        return false;
    // -1 asks for the stored default, or 0 without one; the range check comes after, so it covers
    // defaults too.
    if (value == -1)
        value = defaultValueMap.value(name, 0);
    // A value beyond seven bits would put a status byte into the data and
    // corrupt the stream for the device.
    if (value < 0 || value > 127) {
        qWarning() << "Control value out of range 0-127, not sent:" << name << value;
        return false;
    }
    bytes->clear();
    bytes->append(static_cast<char>(DeviceProtocol::statusOf(channel)));
    bytes->append(static_cast<char>(controller & 0xFF));
    bytes->append(static_cast<char>(value & 0xFF));
    return true;
}

// True means built and handed to the output, not delivered: a failed send still pauses and returns
// true.
bool MidiController::sendControlChange(int enabled, const QString& name, int channel, int value) {
    QByteArray bytes;
    if (!buildMessage(enabled, name, channel, value, &bytes))
        return false;
    midiOut->sendMidiMessage(QStringLiteral("sysex"), QVariant(bytes));
    noticeLostDestination();

    pace();
    return true;
}

void MidiController::noticeLostDestination() const {
    // The endpoint lookup runs only after a failed send; calling an empty std::function would
    // throw.
    if (midiOut->lastSendStatus() != 0 && midiOut->connected && !midiOut->endpointListed() &&
        destinationLost)
        destinationLost();
}

void MidiController::pace() {
    // Pace the device: keep handling events (user input, timers, packets from
    // the device) until the pause is over.
    SenderPause::pauseFor(kPauseMs);
}

bool MidiController::sendControlChange_ab(int enabled, const QString& name, int channel, int value,
                                          QCheckBox* box) {
    // Ticking the box runs its connected slots first, even if the message is then refused.
    if (box && !box->isChecked())
        box->setChecked(true);
    QByteArray bytes;
    if (!buildMessage(enabled, name, channel, value, &bytes))
        return false;
    midiOut->sendMidiMessage(QStringLiteral("sysex"), QVariant(bytes));
    noticeLostDestination();
    return true;
}
