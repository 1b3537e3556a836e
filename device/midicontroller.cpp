#include "device/midicontroller.h"

#include "midi/qmidiout.h"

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

// Channel 15: effect parameters, controllers 0 to 42 in this order.
const char* const kEffectParameters[] = {
    "LINEIN噪音门_Enable",
    "LINEIN噪音门_threshold",
    "LINEIN噪音门_ratio",
    "LINEIN噪音门_attack",
    "LINEIN噪音门_release",
    "Line IN增益_Enable",
    "Line IN增益_Mute",
    "Line IN增益_Gain",
    "LINE IN混响_Enable",
    "LINE IN混响_Dry",
    "LINE IN混响_Wet",
    "LINE IN混响_Width",
    "LINE IN混响_Room",
    "LINE IN混响_Damping",
    "LINE IN 3D_Enable",
    "LINE IN 3D_Intensity",
    "LINEIN后级增益_Enable",
    "LINEIN后级增益_Mute",
    "LINEIN后级增益_Gain",
    "MIC噪音门_Enable",
    "MIC噪音门_threshold",
    "MIC噪音门_ratio",
    "MIC噪音门_attack",
    "MIC噪音门_release",
    "麦克风增益_Enable",
    "麦克风增益_Mute",
    "麦克风增益_Gain",
    "麦克风合唱_Enable",
    "麦克风合唱_Delay length",
    "麦克风合唱_Modulation depth",
    "麦克风合唱_Modulation rate",
    "麦克风合唱_Feedback",
    "麦克风合唱_Dry",
    "麦克风合唱_Wet",
    "麦克风混响_Enable",
    "麦克风混响_Dry",
    "麦克风混响_Wet",
    "麦克风混响_Width",
    "麦克风混响_Room",
    "麦克风混响_Damping",
    "MIC后级增益_Enable",
    "MIC后级增益_Mute",
    "MIC后级增益_Gain",
};

// Channel 15: device commands, controllers 125 to 127.
const char* const kCommands[] = {"保存设置", "读取配置", "恢复出厂设置"};

// Channel 14: per input the equaliser enable and pregain, then six
// parameters for each of the ten filters.
const char* const kFilterParameters[] = {"Enable", "Type", "H_F0", "L_F0", "Q", "Gain"};

void addEqualiser(QMap<QString, int>& table, const QString& prefix, int base) {
    table.insert(prefix + "Enable", base);
    table.insert(prefix + "pregain", base + 1);
    for (int n = 1; n <= 10; ++n)
        for (int k = 0; k < 6; ++k)
            table.insert(prefix + "Filter" + QString::number(n) + "_" + kFilterParameters[k],
                         base + 2 + 6 * (n - 1) + k);
}

// The pause's last stretch: naps of at most this long keep handling events
// within a fifth of a millisecond, and the final part is polled.
constexpr qint64 kTailNapNs = 200 * 1000;
constexpr qint64 kTailPollNs = 150 * 1000;

} // namespace

MidiController::MidiController(QMidiOut* out) : midiOut(out) {
    int controller = 0;
    for (const char* name : kEffectParameters)
        controlMap.insert(QString::fromUtf8(name), controller++);
    addEqualiser(eqControlMap, QStringLiteral("Line IN EQ_"), 0);
    addEqualiser(eqControlMap, QStringLiteral("麦克风EQ_"), 62);
    controller = 125;
    for (const char* name : kCommands)
        controlMap.insert(QString::fromUtf8(name), controller++);
}

bool MidiController::buildMessage(int enabled, const QString& name, int channel, int value,
                                  QByteArray* bytes) const {
    if (enabled == 0)
        return false;
    if (channel != 14 && channel != 15)
        return false;
    const QMap<QString, int>& table = channel == 14 ? eqControlMap : controlMap;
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
    bytes->append(static_cast<char>(channel == 14 ? 0xBE : 0xBF));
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
