// The parameter sender: wire bytes from the device protocol's numbers,
// refusals, and the paced pause that keeps handling events.

#include "device/midicontroller.h"
#include "device/senderpause.h"
#include "device/senderpause_testing.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/tracerecorder.h"

#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

// True when the call processed pending events: a zero-time timer fires only
// inside an event loop, so it shows whether the pause ran.
template <typename F> bool processedEventsDuring(F&& call) {
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    call();
    // The flag is copied before the events below are processed, because that processing fires a
    // timer still pending and would make a call without a pause look like one with it.
    const bool result = fired;
    // The timer's lambda refers to a local of this function, so it has to run before the return.
    // Left pending, it would write to a dead stack slot in some later event loop.
    QCoreApplication::processEvents(); // let the timer go if it has not
    return result;
}

// The files this process has open now.
int openFiles() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Runs one test function of this executable in a child process whose Qt uses
// the event dispatcher chosen (glib or the plain one); empty when it passed.
QString failureInChild(const QString& function, bool glib) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (glib)
        env.remove(QStringLiteral("QT_NO_GLIB"));
    else
        env.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {function});
    if (!child.waitForStarted())
        return QStringLiteral("the child did not start");
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return QStringLiteral("the outer pause never ended");
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QString::fromLocal8Bit(child.readAll());
    return QString();
}

} // namespace

class TestSender : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void wireBytes_data();
    void wireBytes();
    void refusals_data();
    void refusals();
    void minusOneIsSentAsZero();
    void tablesHoldEveryNameOnce();

    void sendPausesAndProcessesEvents();
    void closedPortStillPauses();
    void pauseWaitsForEvents();
    void nestedSendGoesOutBeforeOuterReturns();
    void nestedSendUnderEachEventDispatcher_data();
    void nestedSendUnderEachEventDispatcher();
    void deepNestingKeepsFewFilesOpen();
    void nestingDeeperThanTheStackAllows();
    void wakeUpSleepsWhileModalBoxIsUp();
    void handlerThatRunsEventsItselfInsidePause();
    void pauseAwayFromApplicationThread();
    void pauseEndsUnderEachEventDispatcher_data();
    void pauseEndsUnderEachEventDispatcher();
    void abVariantSwitchesBoxOnFirst();

private:
    FakeDevice* device_ = nullptr;
    QMidiOut* out_ = nullptr;
    MidiController* controller_ = nullptr;
    TraceRecorder* trace_ = nullptr; // keeps the sends' byte traces out of the log
};

void TestSender::initTestCase() {
    trace_ = new TraceRecorder();
    device_ = new FakeDevice(QStringLiteral("Sender Test Device"));
    out_ = new QMidiOut();
    QVERIFY(out_->connect(device_->destinationIndex()));
    controller_ = new MidiController(out_);
}

void TestSender::cleanupTestCase() {
    delete controller_;
    delete out_;
    delete device_;
    delete trace_;
}

void TestSender::init() {
    QVERIFY(midistandin::waitUntilDrained(5000));
    device_->clearReceived();
}

void TestSender::wireBytes_data() {
    // The expected bytes are a control change: status 0xB0 plus the zero-based channel, then the
    // controller number, then the value. Channel 15 gives 0xBF and channel 14 gives 0xBE.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("wire");

    QTest::newRow("noise gate threshold")
        << "LINEIN噪音门_threshold" << 15 << 64 << bytes({0xBF, 0x01, 0x40});
    QTest::newRow("first effect") << "LINEIN噪音门_Enable" << 15 << 1 << bytes({0xBF, 0x00, 0x01});
    QTest::newRow("last effect") << "MIC后级增益_Gain" << 15 << 127 << bytes({0xBF, 42, 0x7F});
    QTest::newRow("3D intensity") << "LINE IN 3D_Intensity" << 15 << 5 << bytes({0xBF, 15, 5});
    QTest::newRow("chorus depth") << "麦克风合唱_Modulation depth" << 15 << 9
                                  << bytes({0xBF, 29, 9});
    QTest::newRow("chorus rate") << "麦克风合唱_Modulation rate" << 15 << 9 << bytes({0xBF, 30, 9});
    QTest::newRow("store") << "保存设置" << 15 << 0 << bytes({0xBF, 0x7D, 0x00});
    QTest::newRow("read") << "读取配置" << 15 << 0 << bytes({0xBF, 0x7E, 0x00});
    QTest::newRow("factory reset") << "恢复出厂设置" << 15 << 0 << bytes({0xBF, 0x7F, 0x00});
    QTest::newRow("line eq enable") << "Line IN EQ_Enable" << 14 << 1 << bytes({0xBE, 0, 1});
    QTest::newRow("line eq filter1 enable")
        << "Line IN EQ_Filter1_Enable" << 14 << 1 << bytes({0xBE, 2, 1});
    // Filter n of the line equaliser starts at 2 + 6 * (n - 1), with Enable at offset 0, Q at 4
    // and Gain at 5. Filter 3 thus starts at 14 and its Q is 18; filter 10 starts at 56 and its
    // Gain is 61.
    QTest::newRow("line eq filter3 Q")
        << "Line IN EQ_Filter3_Q" << 14 << 20 << bytes({0xBE, 2 + 12 + 4, 20});
    QTest::newRow("line eq filter10 gain")
        << "Line IN EQ_Filter10_Gain" << 14 << 3 << bytes({0xBE, 61, 3});
    // The microphone equaliser repeats the line layout 62 numbers higher: its own enable is 62 and
    // its first filter starts at 64.
    QTest::newRow("mic eq enable") << "麦克风EQ_Enable" << 14 << 0 << bytes({0xBE, 62, 0});
    QTest::newRow("mic eq filter1 enable")
        << "麦克风EQ_Filter1_Enable" << 14 << 1 << bytes({0xBE, 64, 1});
    // Filter 5 starts at 64 + 6 * 4 = 88, and L_F0 has offset 3, which gives 91.
    QTest::newRow("mic eq filter5 low half")
        << "麦克风EQ_Filter5_L_F0" << 14 << 72 << bytes({0xBE, 64 + 24 + 3, 72});
    QTest::newRow("mic eq filter10 gain")
        << "麦克风EQ_Filter10_Gain" << 14 << 0 << bytes({0xBE, 0x7B, 0x00});
}

void TestSender::wireBytes() {
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(int, value);
    QFETCH(QByteArray, wire);

    trace_->clear();
    QVERIFY(controller_->sendControlChange(1, name, channel, value));
    QVERIFY(device_->waitForMessages(1));
    QCOMPARE(device_->messages(), QList<QByteArray>{wire});
}

void TestSender::refusals_data() {
    QTest::addColumn<int>("enabled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("value");

    QTest::newRow("sending disabled") << 0 << "LINEIN噪音门_threshold" << 15 << 10;
    // Effect names belong to channel 15 and equaliser names to channel 14. This row and the next
    // use a valid name on the other one's channel.
    QTest::newRow("equaliser name on 15") << 1 << "Line IN EQ_Enable" << 15 << 1;
    QTest::newRow("effect name on 14") << 1 << "LINEIN噪音门_threshold" << 14 << 1;
    QTest::newRow("channel 0") << 1 << "LINEIN噪音门_threshold" << 0 << 1;
    QTest::newRow("channel 16") << 1 << "LINEIN噪音门_threshold" << 16 << 1;
    QTest::newRow("case differs") << 1 << "linein噪音门_threshold" << 15 << 1;
    QTest::newRow("added blank") << 1 << "LINEIN噪音门_threshold " << 15 << 1;
    QTest::newRow("blank missing") << 1 << "LINE IN3D_Enable" << 15 << 1;
    QTest::newRow("unused controller name") << 1 << "" << 15 << 1;
    // 128 is the first value above the seven-bit range of a MIDI data byte.
    QTest::newRow("value 128") << 1 << "LINEIN噪音门_threshold" << 15 << 128;
    QTest::newRow("value 200") << 1 << "LINEIN噪音门_threshold" << 15 << 200;
    // -2 is the first refused value below the range, because -1 is accepted and sent as zero.
    QTest::newRow("value -2") << 1 << "Line IN EQ_Enable" << 14 << -2;
}

void TestSender::refusals() {
    QFETCH(int, enabled);
    QFETCH(QString, name);
    QFETCH(int, channel);
    QFETCH(int, value);

    trace_->clear();
    bool result = true;
    const bool paused = processedEventsDuring(
        [&] { result = controller_->sendControlChange(enabled, name, channel, value); });
    QVERIFY(!result);
    QVERIFY2(!paused, "a refused send must not pause");
    QVERIFY(!trace_->lines().contains(QStringLiteral("SysEx message sent successfully.")));
    QVERIFY(midistandin::waitUntilDrained(5000));
    QVERIFY(device_->messages().isEmpty());
    // Only an out-of-range value is worth a warning; the other refusals are silent.
    QCOMPARE(trace_->lines(QtWarningMsg).size(), (value < 0 || value > 127) ? 1 : 0);
}

void TestSender::minusOneIsSentAsZero() {
    QVERIFY(controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Room"), 15, -1));
    QVERIFY(device_->waitForMessages(1));
    QCOMPARE(device_->messages(), QList<QByteArray>{bytes({0xBF, 12, 0})});
}

void TestSender::tablesHoldEveryNameOnce() {
    QCOMPARE(controller_->controlMap.size(), 46);
    QCOMPARE(controller_->eqControlMap.size(), 124);
    QSet<int> eqControllers;
    for (int c : controller_->eqControlMap)
        eqControllers.insert(c);
    QCOMPARE(eqControllers.size(), 124);
    QCOMPARE(*std::min_element(eqControllers.begin(), eqControllers.end()), 0);
    QCOMPARE(*std::max_element(eqControllers.begin(), eqControllers.end()), 123);
    QSet<QString> names;
    for (auto it = controller_->controlMap.cbegin(); it != controller_->controlMap.cend(); ++it)
        names.insert(it.key());
    for (auto it = controller_->eqControlMap.cbegin(); it != controller_->eqControlMap.cend(); ++it)
        names.insert(it.key());
    QCOMPARE(names.size(), 170);
    QVERIFY(controller_->defaultValueMap.isEmpty());
}

void TestSender::sendPausesAndProcessesEvents() {
    trace_->clear();
    QElapsedTimer clock;
    clock.start();
    bool result = false;
    const bool paused = processedEventsDuring(
        [&] { result = controller_->sendControlChange(1, "LINEIN噪音门_ratio", 15, 3); });
    QVERIFY(result);
    QVERIFY(paused);
    QVERIFY(clock.elapsed() >= MidiController::kPauseMs);
}

void TestSender::closedPortStillPauses() {
    trace_->clear();
    QMidiOut closed;
    MidiController idle(&closed);
    QElapsedTimer clock;
    clock.start();
    bool result = false;
    const bool paused = processedEventsDuring(
        [&] { result = idle.sendControlChange(1, "LINEIN噪音门_ratio", 15, 3); });
    QVERIFY(result);
    QVERIFY(paused);
    QVERIFY(clock.elapsed() >= MidiController::kPauseMs);
    QVERIFY(trace_->contains(QStringLiteral("no connect")));
}

void TestSender::pauseWaitsForEvents() {
    // The event loop announces every wait for events; a pause that only
    // polls would never wait.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    QVERIFY(dispatcher);
    int waits = 0;
    const QMetaObject::Connection counting = QObject::connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&waits] { ++waits; });
    QElapsedTimer clock;
    clock.start();
    bool result = false;
    const bool paused = processedEventsDuring(
        [&] { result = controller_->sendControlChange(1, "LINEIN噪音门_ratio", 15, 4); });
    const qint64 elapsed = clock.elapsed();
    const int waitsDuringSend = waits;
    QObject::disconnect(counting);
    QVERIFY(result);
    QVERIFY(paused);
    QVERIFY(waitsDuringSend >= 1);
    QVERIFY(elapsed >= MidiController::kPauseMs);
}

void TestSender::nestedSendGoesOutBeforeOuterReturns() {
    // A slider moved during a send's pause (as the user would) makes its own
    // send at once, inside the outer call.
    QSlider slider;
    slider.setRange(0, 127);
    bool innerReturned = false;
    QObject::connect(&slider, &QSlider::valueChanged, [this, &innerReturned](int v) {
        controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Wet"), 15, v);
        innerReturned = true;
    });
    QTimer::singleShot(0, &slider, [&slider] { slider.setValue(77); });
    QVERIFY(controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Dry"), 15, 11));
    // The inner send ran to its end inside the outer call's pause ...
    QVERIFY(innerReturned);
    // ... and both messages were handed to the port before the outer call
    // returned: the device has them without any further event processing.
    QVERIFY(midistandin::waitUntilDrained(5000));
    QCOMPARE(device_->messages(), (QList<QByteArray>{bytes({0xBF, 9, 11}), bytes({0xBF, 10, 77})}));
}

void TestSender::nestedSendUnderEachEventDispatcher_data() {
    QTest::addColumn<bool>("glib");
    QTest::newRow("glib") << true;
    QTest::newRow("plain") << false;
}

// Qt's two event dispatchers order their work differently: the plain one
// handles posted events and only then waits in the same pass, so a nested
// send handled there runs past the outer pause's deadline before that wait.
// The outer pause must still end; the nested case runs in a child process
// made with the dispatcher chosen.
void TestSender::nestedSendUnderEachEventDispatcher() {
    QFETCH(bool, glib);
    const QString failure =
        failureInChild(QStringLiteral("nestedSendGoesOutBeforeOuterReturns"), glib);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestSender::deepNestingKeepsFewFilesOpen() {
    // Each send below is made from inside the pause of the one before, a
    // thousand deep; what the pauses hold must not grow with the depth.
    trace_->clear();
    QMidiOut closed;
    MidiController idle(&closed);
    QVERIFY(idle.sendControlChange(1, QStringLiteral("LINEIN噪音门_ratio"), 15, 1));
    const int filesBefore = openFiles();
    constexpr int kDepth = 1000;
    int started = 0;
    int active = 0;
    int deepest = 0;
    QObject context; // drops a call still queued should the test stop early
    std::function<void()> nest = [&] {
        if (started == kDepth)
            return;
        ++started;
        ++active;
        deepest = std::max(deepest, active);
        QTimer::singleShot(0, &context, nest); // handled inside the pause below
        idle.sendControlChange(1, QStringLiteral("LINEIN噪音门_ratio"), 15, started & 0x7F);
        --active;
    };
    nest();
    const int filesAfter = openFiles();
    QVERIFY2(filesAfter - filesBefore <= 2,
             qPrintable(QStringLiteral("%1 more files open").arg(filesAfter - filesBefore)));
    QCOMPARE(deepest, kDepth);
    QCOMPARE(active, 0);
    trace_->clear();
}

void TestSender::nestingDeeperThanTheStackAllows() {
    // Sends made each from inside the pause of the one before, as a stream of
    // changes less than a pause apart makes them, on a thread with a small
    // stack: far deeper than its stack could hold them all. Each send goes
    // out in order, the pauses keep handling events while there is room,
    // and the thread's stack never runs out.
    constexpr int kDepth = 3000;
    constexpr uint kStackSize = 512 * 1024;
    struct Results {
        int started = 0;
        int active = 0;
        int deepest = 0;
        bool settled = false;
    } results;
    std::atomic<bool> done{false};
    QThread worker;
    worker.setStackSize(kStackSize);
    worker.start();
    QObject onWorker;
    onWorker.moveToThread(&worker);
    QMetaObject::invokeMethod(&onWorker, [&] {
        std::function<void()> nest = [&] {
            if (results.started == kDepth)
                return;
            const int value = results.started & 0x7F;
            ++results.started;
            ++results.active;
            results.deepest = std::max(results.deepest, results.active);
            QTimer::singleShot(0, &onWorker, nest); // handled inside the pause below
            controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Room"), 15, value);
            --results.active;
        };
        nest();
        QElapsedTimer clock;
        clock.start();
        while ((results.started < kDepth || results.active > 0) && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        results.settled = results.started == kDepth && results.active == 0;
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 90000)
        QThread::msleep(5);
    const bool ended = done;
    if (!ended)
        worker.terminate();
    worker.quit();
    worker.wait();
    QVERIFY2(ended, "the sends on the thread never ended");
    QVERIFY(results.settled);
    // Nested while there was room, but never all of them at once.
    QVERIFY2(results.deepest >= 20, qPrintable(QString::number(results.deepest)));
    QVERIFY2(results.deepest < kDepth, qPrintable(QString::number(results.deepest)));
    QVERIFY(device_->waitForMessages(kDepth));
    const QList<QByteArray> messages = device_->messages();
    QCOMPARE(messages.size(), kDepth);
    for (int i = 0; i < kDepth; ++i)
        QCOMPARE(messages.at(i), bytes({0xBF, 12, i & 0x7F}));
    trace_->clear();
}

void TestSender::wakeUpSleepsWhileModalBoxIsUp() {
    // A modal box opened inside a pause runs a loop of its own for as long as
    // it is up. The pause's wake-up may go off once in it, when the pause's
    // time is over, and must then keep quiet until the box is closed.
    constexpr int kBoxUpMs = 100;
    QDialog box;
    qint64 boxUpMs = 0;
    quint64 wakeUpsWhileUp = 0;
    bool boxShown = false;
    QTimer::singleShot(0, &box, [&] {
        QElapsedTimer up;
        up.start();
        QTimer::singleShot(kBoxUpMs, Qt::PreciseTimer, &box, &QDialog::reject);
        const quint64 before = senderpause::wakeUps();
        boxShown = true;
        box.exec();
        boxUpMs = up.elapsed();
        wakeUpsWhileUp = senderpause::wakeUps() - before;
    });
    const quint64 wakeUpsBefore = senderpause::wakeUps();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Dry"), 15, 12));
    QVERIFY(boxShown);
    // The box was opened and closed inside the pause, which ended after it.
    QVERIFY(boxUpMs >= kBoxUpMs);
    QVERIFY(clock.elapsed() >= boxUpMs);
    QVERIFY2(wakeUpsWhileUp <= 1,
             qPrintable(QStringLiteral("%1 wake-ups in %2 ms").arg(wakeUpsWhileUp).arg(boxUpMs)));
    // The wake-up is still the pause's: the send's own pause used it.
    QVERIFY(senderpause::wakeUps() > wakeUpsBefore);
    // A send after the box paces as before.
    QVERIFY(processedEventsDuring(
        [&] { controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Dry"), 15, 13); }));
    QVERIFY(device_->waitForMessages(2));
}

void TestSender::handlerThatRunsEventsItselfInsidePause() {
    // A handler run inside the pause handles events itself until well past
    // the pause's end (and so takes the wake-up's shot), then returns with
    // nothing left pending. The pause must still end on its own.
    constexpr int kHandlerMs = 30;
    qint64 handlerMs = 0;
    QTimer::singleShot(0, device_, [&handlerMs] {
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < kHandlerMs)
            QCoreApplication::processEvents();
        handlerMs = busy.elapsed();
    });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(controller_->sendControlChange(1, QStringLiteral("LINE IN混响_Wet"), 15, 3));
    QVERIFY(handlerMs >= kHandlerMs);
    QVERIFY(clock.elapsed() >= handlerMs);
    QVERIFY(device_->waitForMessages(1));
}

void TestSender::pauseAwayFromApplicationThread() {
    // On a thread of its own the pause waits on a timer of that thread's
    // event loop; it must keep the same rules there: a loop opened inside
    // it (as a modal box would) is not woken again and again, and a handler
    // that handled events itself past the pause's end does not leave the
    // pause waiting.
    constexpr int kLoopUpMs = 100;
    constexpr int kHandlerMs = 30;
    struct Results {
        qint64 plainMs = 0;
        bool handledDuringPlain = false;
        qint64 loopUpMs = 0;
        quint64 wakeUpsWhileLoopUp = 0;
        quint64 wakeUpsOfPlain = 0;
        qint64 handlerMs = 0;
    } results;
    std::atomic<bool> done{false};
    QThread worker;
    worker.start();
    QObject onWorker;
    onWorker.moveToThread(&worker);
    QMetaObject::invokeMethod(&onWorker, [&] {
        QElapsedTimer clock;
        // A plain pause that handles a call queued to its thread.
        QMetaObject::invokeMethod(
            &onWorker, [&] { results.handledDuringPlain = true; }, Qt::QueuedConnection);
        const quint64 before = senderpause::wakeUps();
        clock.start();
        SenderPause::pauseFor(MidiController::kPauseMs);
        results.plainMs = clock.elapsed();
        results.wakeUpsOfPlain = senderpause::wakeUps() - before;
        // A loop of its own opened inside the pause.
        QMetaObject::invokeMethod(
            &onWorker,
            [&] {
                QEventLoop loop;
                QElapsedTimer up;
                up.start();
                QTimer::singleShot(kLoopUpMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
                const quint64 atOpen = senderpause::wakeUps();
                loop.exec();
                results.loopUpMs = up.elapsed();
                results.wakeUpsWhileLoopUp = senderpause::wakeUps() - atOpen;
            },
            Qt::QueuedConnection);
        SenderPause::pauseFor(MidiController::kPauseMs);
        // A handler that handles events itself past the pause's end.
        QMetaObject::invokeMethod(
            &onWorker,
            [&] {
                QElapsedTimer busy;
                busy.start();
                while (busy.elapsed() < kHandlerMs)
                    QCoreApplication::processEvents();
                results.handlerMs = busy.elapsed();
            },
            Qt::QueuedConnection);
        SenderPause::pauseFor(MidiController::kPauseMs);
        done = true;
    });
    QElapsedTimer waited;
    waited.start();
    while (!done && waited.elapsed() < 30000)
        QThread::msleep(5);
    const bool ended = done;
    if (!ended)
        worker.terminate(); // stuck in a pause: nothing else would end it
    worker.quit();
    worker.wait();
    QVERIFY2(ended, "a pause on the thread never ended");
    QVERIFY(results.plainMs >= MidiController::kPauseMs);
    QVERIFY(results.handledDuringPlain);
    QVERIFY(results.wakeUpsOfPlain >= 1); // it did wait for its wake-up
    QVERIFY(results.loopUpMs >= kLoopUpMs);
    QVERIFY2(results.wakeUpsWhileLoopUp <= 1, qPrintable(QStringLiteral("%1 wake-ups in %2 ms")
                                                             .arg(results.wakeUpsWhileLoopUp)
                                                             .arg(results.loopUpMs)));
    QVERIFY(results.handlerMs >= kHandlerMs);
}

void TestSender::pauseEndsUnderEachEventDispatcher_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("glib");
    const char* const functions[] = {"wakeUpSleepsWhileModalBoxIsUp",
                                     "handlerThatRunsEventsItselfInsidePause",
                                     "pauseAwayFromApplicationThread"};
    for (const char* function : functions) {
        QTest::addRow("%s, glib", function) << QString::fromLatin1(function) << true;
        QTest::addRow("%s, plain", function) << QString::fromLatin1(function) << false;
    }
}

// The plain dispatcher handles posted events and then waits in the same
// pass: after a handler that took the wake-up's shot (a modal box, a loop of
// its own), that wait must still end, and the box's loop must not have been
// woken again and again.
void TestSender::pauseEndsUnderEachEventDispatcher() {
    QFETCH(QString, function);
    QFETCH(bool, glib);
    const QString failure = failureInChild(function, glib);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestSender::abVariantSwitchesBoxOnFirst() {
    QCheckBox box;
    box.setChecked(false);
    // The box is switched on before anything else is tested, even when
    // sending is disabled.
    QVERIFY(!controller_->sendControlChange_ab(0, "LINEIN噪音门_Enable", 15, 1, &box));
    QVERIFY(box.isChecked());
    box.setChecked(false);
    bool result = false;
    const bool paused = processedEventsDuring(
        [&] { result = controller_->sendControlChange_ab(1, "LINEIN噪音门_Enable", 15, 1, &box); });
    QVERIFY(result);
    QVERIFY(box.isChecked());
    QVERIFY2(!paused, "the variant sends without a pause");
    QVERIFY(device_->waitForMessages(1));
    QCOMPARE(device_->messages(), QList<QByteArray>{bytes({0xBF, 0, 1})});
}

// The generated main makes the application object that the slider and check box need. It also
// takes test function names as arguments, which the child process above depends on.
QTEST_MAIN(TestSender)
#include "tst_sender.moc"
