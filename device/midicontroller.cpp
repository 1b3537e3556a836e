#include "device/midicontroller.h"

#include "midi/qmidiout.h"
#include "protocol/deviceprotocol.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The pause's last stretch: naps of at most this long keep handling events
// within a fifth of a millisecond, and the final part is polled.
constexpr qint64 kTailNapNs = 200 * 1000;
constexpr qint64 kTailPollNs = 150 * 1000;

} // namespace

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
    if (controller == -1)
        return false;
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

bool MidiController::sendControlChange(int enabled, const QString& name, int channel, int value) {
    QByteArray bytes;
    if (!buildMessage(enabled, name, channel, value, &bytes))
        return false;
    midiOut->sendMidiMessage(QStringLiteral("sysex"), QVariant(bytes));

    pace();
    return true;
}

void MidiController::pace() {
    // Pace the device: keep handling events (user input, timers, packets from
    // the device) until the pause is over. Measured on a monotonic clock so a
    // change of the time of day cannot stretch it.
    QElapsedTimer pause;
    pause.start();
    constexpr qint64 kMsNs = 1000 * 1000;
    constexpr qint64 pauseNs = qint64(kPauseMs) * kMsNs;
    if (!QAbstractEventDispatcher::instance()) {
        // No event loop on this thread: nothing could wake a wait.
        while (pause.nsecsElapsed() < pauseNs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        return;
    }
    // Wait in the event loop instead of spinning: each pass handles what is
    // pending and otherwise sleeps until the next event; a timer due about a
    // millisecond before the end is such an event and ends the long wait. A
    // handler run inside a pass may outlast the pause (a nested send, a modal
    // box) and use up that timer's shot before the pass goes on to wait, so
    // after its first shot the timer keeps firing every millisecond: no wait
    // outlasts the pause by more than that.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake, &QTimer::timeout, &wake, [&wake] {
        if (wake.interval() != 1)
            wake.start(1);
    });
    for (;;) {
        const qint64 leftNs = pauseNs - pause.nsecsElapsed();
        if (leftNs <= 0)
            break;
        const qint64 waitMs = (leftNs + kMsNs - 1) / kMsNs - 1;
        if (waitMs >= 1) {
            if (!wake.isActive())
                wake.start(int(waitMs));
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        // The last stretch is shorter than the timers' millisecond: handle
        // what is pending, then nap briefly (a wake-up comes a little late,
        // so the final tenth of a millisecond is only polled), and so end on
        // time rather than up to a millisecond late.
        wake.stop();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const qint64 napNs = pauseNs - pause.nsecsElapsed() - kTailPollNs;
        if (napNs > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(napNs, kTailNapNs)));
    }
}

bool MidiController::sendControlChange_ab(int enabled, const QString& name, int channel, int value,
                                          QCheckBox* box) {
    if (box && !box->isChecked())
        box->setChecked(true);
    QByteArray bytes;
    if (!buildMessage(enabled, name, channel, value, &bytes))
        return false;
    midiOut->sendMidiMessage(QStringLiteral("sysex"), QVariant(bytes));
    return true;
}
