#include "device/senderpause.h"
#include "device/senderpause_testing.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kMsNs = 1000 * 1000;

#ifdef __linux__
qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
#else
qint64 monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
#endif

// Timer expirations that woke this thread's event loop for a pause.
thread_local quint64 wakeUpCount = 0;

// A wake-up of the event loop at a set time on the monotonic clock. It goes
// off once per arming: a pause that still needs it arms it again (see
// beforeWait), so it never fires while nobody waits for it.
class PauseWake {
public:
    virtual ~PauseWake() = default;
    // Wakes the event loop once, at the time given or at once if it has passed.
    virtual void armAt(qint64 ns) = 0;
    virtual void disarm() = 0;
    // How long before the pause's end the wake-up is set; the rest is polled.
    virtual qint64 leadNs() const = 0;
    // The pause's last stretch, after events were handled: nap or not.
    virtual void tail(qint64 /*leftNs*/) {}
};

// One pause running on this thread; the innermost is the one that waits.
struct PauseFrame {
    PauseWake* wake;
    qint64 wakeNs;
    int loopLevel; // the thread's event loop level the pause runs at
    PauseFrame* outer;
};
thread_local PauseFrame* innermost = nullptr;

int currentLoopLevel() {
    return QThread::currentThread()->loopLevel();
}

// The thread's event loop is about to wait. If it is the innermost pause's
// own wait, that pause's wake-up must be set: a handler run earlier in the
// same pass (a nested send, a modal box) may have used its shot, and Qt's
// plain event loop handles posted events and then waits in the same pass.
// The wait of a loop opened inside the pause (a modal box's, one level up)
// is left alone, so the wake-up sleeps while the box is up.
void beforeWait(PauseWake* wake) {
    PauseFrame* frame = innermost;
    if (frame && frame->wake == wake && frame->loopLevel == currentLoopLevel())
        wake->armAt(frame->wakeNs);
}

#ifdef __linux__
// A timer file watched by a socket notifier: a wake-up to the nanosecond.
// One serves every pause of the application's thread, nested or not, since
// only the innermost pause waits at any time.
class FileWake final : public PauseWake {
public:
    // The application thread's wake-up, made when first needed; null where
    // none can be had (no application object on this thread, no file left).
    static FileWake* forThisThread() {
        static thread_local std::unique_ptr<FileWake> wake;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || app->thread() != QThread::currentThread())
            return nullptr;
        if (!wake || !wake->usable())
            wake = std::make_unique<FileWake>();
        return wake->usable() ? wake.get() : nullptr;
    }

    FileWake() : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (fd_ < 0 || !dispatcher)
            return;
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
            wakeUpCount += drain();
            armedNs_ = -1;
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_,
                         [this] { beforeWait(this); });
        // The notifier goes with the application; the file with it.
        gone_ = QObject::connect(notifier_, &QObject::destroyed, [this] {
            ::close(fd_);
            fd_ = -1;
            notifier_ = nullptr;
        });
    }
    ~FileWake() override {
        if (notifier_) {
            QObject::disconnect(gone_);
            delete notifier_;
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileWake(const FileWake&) = delete;
    FileWake& operator=(const FileWake&) = delete;

    bool usable() const { return fd_ >= 0 && notifier_; }

    void armAt(qint64 ns) override {
        // Set already and not yet gone off (or gone off and not yet seen):
        // the event loop will wake for it.
        if (ns == armedNs_)
            return;
        itimerspec spec{}; // no interval: one shot
        spec.it_value.tv_sec = time_t(ns / 1000000000);
        spec.it_value.tv_nsec = long(ns % 1000000000);
        if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0)
            spec.it_value.tv_nsec = 1; // zero would disarm
        if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0)
            armedNs_ = ns;
    }
    void disarm() override {
        const itimerspec none{};
        timerfd_settime(fd_, 0, &none, nullptr);
        drain();
        armedNs_ = -1;
    }
    // Waits in the event loop until this long before the pause's end and
    // polls the rest: one wait instead of several naps, since each sleep can
    // wake a millisecond or more late on a busy host.
    qint64 leadNs() const override { return 300 * 1000; }

private:
    quint64 drain() {
        quint64 total = 0;
        quint64 expirations = 0;
        while (::read(fd_, &expirations, sizeof expirations) == sizeof expirations)
            total += expirations;
        return total;
    }

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    QMetaObject::Connection gone_;
    qint64 armedNs_ = -1;
};
#endif

// Elsewhere: a precise timer of the event loop, to the millisecond. The end
// of the pause is then reached in short naps and a poll.
class TimerWake final : public PauseWake {
public:
    TimerWake() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            ++wakeUpCount;
            armedNs_ = -1;
        });
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &timer_,
                         [this] { beforeWait(this); });
    }
    void armAt(qint64 ns) override {
        if (ns == armedNs_)
            return;
        // Rounded up: the timer never goes off before the time given.
        const qint64 leftNs = std::max<qint64>(0, ns - monotonicNs());
        timer_.start(int((leftNs + kMsNs - 1) / kMsNs));
        armedNs_ = ns;
    }
    void disarm() override {
        timer_.stop();
        armedNs_ = -1;
    }
    qint64 leadNs() const override { return kMsNs; }
    // The last stretch is shorter than the timer's millisecond: nap briefly
    // (a wake-up comes a little late, so the final part is only polled), and
    // so end on time rather than up to a millisecond late.
    void tail(qint64 leftNs) override {
        constexpr qint64 kTailNapNs = 200 * 1000;
        constexpr qint64 kTailPollNs = 150 * 1000;
        const qint64 napNs = leftNs - kTailPollNs;
        if (napNs > 0)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(napNs, kTailNapNs)));
    }

private:
    QTimer timer_;
    qint64 armedNs_ = -1;
};

// Waits in the event loop until endNs, handling every event as it comes. A
// send made inside the pause pauses in a frame of its own and then hands the
// wake-up back to this one.
void pauseWith(PauseWake& wake, qint64 endNs) {
    PauseFrame frame{&wake, endNs - wake.leadNs(), currentLoopLevel(), innermost};
    innermost = &frame;
    const auto leave = qScopeGuard([&frame] {
        innermost = frame.outer;
        if (frame.outer)
            frame.outer->wake->armAt(frame.outer->wakeNs);
        else
            frame.wake->disarm();
    });
    wake.armAt(frame.wakeNs);
    for (;;) {
        const qint64 nowNs = monotonicNs();
        if (nowNs >= endNs)
            break;
        if (nowNs < frame.wakeNs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        wake.tail(endNs - monotonicNs());
    }
}

// Every event handled inside a pause may send and pause in turn, one level
// deeper on the stack: a stream of changes that come less than a pause
// apart (a slider dragged with a fast mouse) nests without end. Once the
// thread's stack runs short, a pause waits out its time without handling
// events; all pauses below it are then over, so they return as well.
#ifdef __linux__
// What an event handled in a pause may still need below the deepest pause
// (a modal box opened there, say).
constexpr std::uintptr_t kStackReserve = 256 * 1024;

// The lowest address of this thread's stack, 0 where unknown.
std::uintptr_t stackLimit() {
    static thread_local std::uintptr_t limit = [] {
        std::uintptr_t low = 0;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attr, &address, &size) == 0)
                low = reinterpret_cast<std::uintptr_t>(address);
            pthread_attr_destroy(&attr);
        }
        return low;
    }();
    return limit;
}

bool roomForNestedEvents() {
    const std::uintptr_t limit = stackLimit();
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return limit == 0 || here < limit || here - limit >= kStackReserve;
}
#else
thread_local int pauseDepth = 0;
constexpr int kMaxPauseDepth = 2000;

bool roomForNestedEvents() {
    return pauseDepth < kMaxPauseDepth;
}
#endif

void waitWithoutEvents(qint64 endNs) {
    for (qint64 leftNs = endNs - monotonicNs(); leftNs > 0; leftNs = endNs - monotonicNs())
        std::this_thread::sleep_for(std::chrono::nanoseconds(leftNs));
}

} // namespace

namespace senderpause {
quint64 wakeUps() {
    return wakeUpCount;
}
} // namespace senderpause

void SenderPause::pauseFor(int ms) {
    // Measured on a monotonic clock so a change of the time of day cannot
    // stretch it.
    const qint64 endNs = monotonicNs() + qint64(ms) * kMsNs;
    if (!roomForNestedEvents()) {
        waitWithoutEvents(endNs);
        return;
    }
#ifndef __linux__
    ++pauseDepth;
    const auto unnest = qScopeGuard([] { --pauseDepth; });
#endif
    if (!QAbstractEventDispatcher::instance()) {
        // No event loop on this thread: nothing could wake a wait.
        while (monotonicNs() < endNs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        return;
    }
#ifdef __linux__
    if (FileWake* wake = FileWake::forThisThread()) {
        pauseWith(*wake, endNs);
        return;
    }
#endif
    TimerWake wake;
    pauseWith(wake, endNs);
}
