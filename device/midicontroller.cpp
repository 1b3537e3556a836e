#include "device/midicontroller.h"

#include "midi/qmidiout.h"
#include "protocol/deviceprotocol.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// The pause's last stretch: naps of at most this long keep handling events
// within a fifth of a millisecond, and the final part is polled.
constexpr qint64 kTailNapNs = 200 * 1000;
constexpr qint64 kTailPollNs = 150 * 1000;

#ifdef __linux__
// With a wake-up to the nanosecond, the pause waits in the event loop until
// this long before its end and polls the rest. One wait instead of several
// naps: each sleep can wake a millisecond or more late on a busy host, and
// only a wait that ends early enough leaves room for that.
constexpr qint64 kPolledEndNs = 300 * 1000;

// A wake-up at a set time on the monotonic clock that the event loop waits
// for like any other event (a timer file watched by a socket notifier).
class PauseWake {
public:
    PauseWake() : fd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        if (fd < 0)
            return;
        notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { drain(); });
        // The notifier goes with the application; the file with it.
        gone = QObject::connect(notifier, &QObject::destroyed, [this] {
            ::close(fd);
            fd = -1;
            notifier = nullptr;
        });
    }
    ~PauseWake() {
        if (notifier) {
            QObject::disconnect(gone);
            delete notifier;
        }
        if (fd >= 0)
            ::close(fd);
    }
    PauseWake(const PauseWake&) = delete;
    PauseWake& operator=(const PauseWake&) = delete;
    bool usable() const { return fd >= 0 && notifier; }
    // Wakes the event loop at the monotonic time given (at once if it has
    // passed) and then every millisecond: a handler run inside a wait may
    // take the first shot before the event loop goes on to wait once more in
    // the same pass (Qt's plain event loop does), and that wait must still
    // end.
    bool armAt(qint64 monotonicNs) {
        itimerspec spec{};
        spec.it_interval.tv_nsec = 1000 * 1000;
        spec.it_value.tv_sec = time_t(monotonicNs / 1000000000);
        spec.it_value.tv_nsec = long(monotonicNs % 1000000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // zero would disarm
        return timerfd_settime(fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
    }
    void disarm() {
        const itimerspec none{};
        timerfd_settime(fd, 0, &none, nullptr);
        drain();
    }

private:
    void drain() {
        quint64 expirations = 0;
        while (::read(fd, &expirations, sizeof expirations) > 0) {
        }
    }
    int fd;
    QSocketNotifier* notifier = nullptr;
    QMetaObject::Connection gone;
};

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Waits in the event loop until pauseNs after start (on the monotonic clock),
// handling every event as it comes. Returns false if it cannot, before it
// has waited at all. A send made inside the pause pauses one level deeper
// and has a wake-up of its own, so it cannot move the outer pause's.
bool waitWithWake(qint64 startNs, qint64 pauseNs) {
    static thread_local std::vector<std::unique_ptr<PauseWake>> wakes;
    static thread_local std::size_t depth = 0;
    // The notifier belongs to the application object, so only its thread
    // waits this way.
    if (!QCoreApplication::instance() ||
        QCoreApplication::instance()->thread() != QThread::currentThread())
        return false;
    if (wakes.size() <= depth)
        wakes.resize(depth + 1);
    std::unique_ptr<PauseWake>& wake = wakes[depth];
    if (!wake || !wake->usable())
        wake = std::make_unique<PauseWake>();
    if (!wake->usable() || !wake->armAt(startNs + pauseNs - kPolledEndNs))
        return false;
    ++depth;
    const auto leave = qScopeGuard([&] { --depth; });
    PauseWake* mine = wake.get();
    for (;;) {
        const qint64 leftNs = startNs + pauseNs - monotonicNs();
        if (leftNs <= 0)
            break;
        if (leftNs > kPolledEndNs) {
            // Armed again before every wait: a handler run inside the last
            // one may have taken this wake-up's shot.
            mine->armAt(startNs + pauseNs - kPolledEndNs);
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    mine->disarm();
    return true;
}
#endif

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
    noticeLostDestination();

    pace();
    return true;
}

void MidiController::noticeLostDestination() const {
    if (midiOut->lastSendStatus() != 0 && midiOut->connected && !midiOut->endpointListed() &&
        destinationLost)
        destinationLost();
}

void MidiController::pace() {
    // Pace the device: keep handling events (user input, timers, packets from
    // the device) until the pause is over. Measured on a monotonic clock so a
    // change of the time of day cannot stretch it.
    constexpr qint64 kMsNs = 1000 * 1000;
    constexpr qint64 pauseNs = qint64(kPauseMs) * kMsNs;
#ifdef __linux__
    // Where a wake-up to the nanosecond can be had, one wait in the event
    // loop ends just before the pause does.
    const qint64 startNs = monotonicNs();
    if (QAbstractEventDispatcher::instance() && waitWithWake(startNs, pauseNs))
        return;
#endif
    QElapsedTimer pause;
    pause.start();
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
    noticeLostDestination();
    return true;
}
