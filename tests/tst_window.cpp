// The window shell: what the constructor leaves behind, the window's own
// event handlers, the unused wheel filter, teardown, and the form's header
// as a program sees it that builds the form itself beside a window.

#include "app/mainwindow.h"
#include "app/wheeleventfilter.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/fakedevice.h"
#include "support/tracerecorder.h"
#include "ui_mainwindow.h"

#include <QGroupBox>
#include <QMainWindow>
#include <QSlider>
#include <QStackedWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {

// One notch of a wheel turned away from the user: angleDelta is in eighths of a degree, so 120 is
// 15 degrees.
QWheelEvent wheelUp(QWidget* target) {
    const QPointF centre(target->width() / 2.0, target->height() / 2.0);
    return QWheelEvent(centre, target->mapToGlobal(centre), QPoint(0, 0), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Compares by content, as the left side is a std::string, and asks for the live names anew at each
// call, so it can be used before and after a teardown.
bool hasClient(const char* name) {
    for (const std::string& live : midistandin::liveClientNames())
        if (live == name)
            return true;
    return false;
}

// A bare window with a handler named as the window's handlers are: the form
// would connect it if its header connected by name.
class HandlerNamedWindow : public QMainWindow {
    Q_OBJECT
public:
    int moves = 0;
public slots:
    void on_verticalSlider_line2_1_1_valueChanged(int) { ++moves; }
};

} // namespace

class TestWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void startsWithNoPortOpen();
    void titleAndIcon();
    void lineInPageSelected();
    void windowFilterSwallowsOnlySliderWheels();
    void wheelFilterIsNeverInstalled();
    void teardownClosesInputOnly();

    void formConnectsNothingByName();
    void oneMessagePerMove_data();
    void oneMessagePerMove();

private:
    TraceRecorder* trace_ = nullptr;
    MainWindow* window_ = nullptr;
};

void TestWindow::initTestCase() {
    trace_ = new TraceRecorder();
    window_ = new MainWindow();
}

void TestWindow::cleanupTestCase() {
    delete window_;
    delete trace_;
}

void TestWindow::startsWithNoPortOpen() {
    QVERIFY(window_->midiOut);
    QVERIFY(!window_->midiOut->connected);
    QVERIFY(!window_->midiIn->connected);
    QCOMPARE(window_->midiIn->parent(), window_);
    QVERIFY(window_->midiController);
    QVERIFY(window_->currentOutDevice.isEmpty());
    QCOMPARE(window_->sendEnabled, 1);
    QVERIFY(!window_->start_read_flag);
}

void TestWindow::titleAndIcon() {
    QCOMPARE(window_->windowTitle(), QStringLiteral("ORV Tool"));
    // The form sets an icon from a file; the constructor clears it again.
    QVERIFY(window_->windowIcon().isNull());
}

void TestWindow::lineInPageSelected() {
    QCOMPARE(window_->currentPage, 1);
    QCOMPARE(window_->ui->stackedWidget->currentIndex(), 0);
    QCOMPARE(window_->ui->Line2_groupBox->styleSheet(),
             QStringLiteral("QGroupBox {background-color: orange;border: 2px solid orange;}"));
    QVERIFY(!window_->showFrame1);
    QVERIFY(!window_->showFrame2);
    QVERIFY(window_->frameRect1.isNull());
    QVERIFY(window_->frameRect2.isNull());
}

void TestWindow::windowFilterSwallowsOnlySliderWheels() {
    QSlider slider;
    QWidget other;
    QWheelEvent wheel = wheelUp(&slider);
    QEvent press(QEvent::MouseButtonPress);
    QObject* asObject = window_;
    QVERIFY(asObject->eventFilter(&slider, &wheel));
    QVERIFY(!asObject->eventFilter(&slider, &press));
    QVERIFY(!asObject->eventFilter(&other, &wheel));
}

void TestWindow::wheelFilterIsNeverInstalled() {
    WheelEventFilter filter;
    QSlider slider(Qt::Vertical);
    slider.setRange(0, 100);
    slider.setValue(10);
    slider.resize(30, 200);
    QWheelEvent wheel = wheelUp(&slider);
    QObject* asObject = &filter;
    QVERIFY(asObject->eventFilter(&slider, &wheel));
    QVERIFY(!asObject->eventFilter(window_, &wheel));

    // Nothing installs it, so a wheel over a slider moves the slider.
    QWheelEvent delivered = wheelUp(&slider);
    QApplication::sendEvent(&slider, &delivered);
    QVERIFY(slider.value() != 10);
}

void TestWindow::teardownClosesInputOnly() {
    FakeDevice device(QStringLiteral("Teardown Device"));
    // A second window, so that the one shared by the tests stays alive.
    auto* second = new MainWindow();
    QVERIFY(second->midiOut->connect(device.destinationIndex()));
    QVERIFY(second->midiIn->connect(device.sourceIndex()));
    // Kept apart because second can't be read after the delete.
    QMidiOut* out = second->midiOut;
    // The two client names differ only by a space: QMidiClient belongs to the input, QMidi Client
    // to the output. Seeing the input's client now gives its absence later a meaning.
    QVERIFY(hasClient("QMidiClient"));

    delete second;
    // The input port went with the window; the output object is never deleted
    // and stays open until the process ends.
    QVERIFY(!hasClient("QMidiClient"));
    QVERIFY(hasClient("QMidi Client"));
    QVERIFY(out->connected);
    // Closed by hand, as the window's destructor left the port open.
    out->disconnect();
}

// This program builds the form on a bare window too, so it carries the
// form's setupUi as well as the window does: there is one form header for
// every program, and it leaves the connection by name to the window.
void TestWindow::formConnectsNothingByName() {
    HandlerNamedWindow bare;
    Ui::MainWindow form;
    form.setupUi(&bare);
    form.verticalSlider_line2_1_1->setValue(30);
    QCOMPARE(bare.moves, 0);
}

void TestWindow::oneMessagePerMove_data() {
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("value");
    QTest::newRow("LINE IN noise gate") << QStringLiteral("verticalSlider_line2_1_1") << 40;
    QTest::newRow("MIC IN noise gate") << QStringLiteral("verticalSlider_line_1_1") << 40;
    QTest::newRow("LINE IN post gain") << QStringLiteral("horizontalSlider_line2_6_1") << 70;
}

// One move of a slider runs its handler once: one Control Change on the wire.
void TestWindow::oneMessagePerMove() {
    QFETCH(QString, slider);
    QFETCH(int, value);
    FakeDevice device(QStringLiteral("One Message Device"));
    // The test opens the port itself; keep the device check from closing it
    // for want of a menu selection.
    const bool checking = window_->deviceCheckTimer->isActive();
    window_->deviceCheckTimer->stop();
    const auto restore = qScopeGuard([this, checking] {
        window_->midiOut->disconnect();
        if (checking)
            window_->deviceCheckTimer->start();
    });
    QVERIFY(window_->midiOut->connect(device.destinationIndex()));
    auto* control = window_->findChild<QSlider*>(slider);
    QVERIFY(control);
    QVERIFY(control->value() != value);
    QVERIFY(midistandin::waitUntilDrained(10000));
    device.clearReceived();

    control->setValue(value);
    QVERIFY(midistandin::waitUntilDrained(10000));
    const QList<QByteArray> sent = device.messages();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(static_cast<unsigned char>(sent.first().at(0)) & 0xF0, 0xB0);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
