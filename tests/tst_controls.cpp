// The effect controls of both inputs: what every handler shows and sends, the
// multi-send sequences of the enables, the start-up ranges and values, and the
// two fixes for nested runs and stale value labels.
//
// Expected bytes are written from the device protocol's controller numbers,
// never taken from the program's own parameter tables.

#include "app/mainwindow.h"
#include "controlmodel/controltable.h"
#include "controlmodel/readbacktable.h"
#include "controlmodel/valuemaps.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "protocol/deviceprotocol.h"
#include "support/deviceparameters.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/tracerecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QScopeGuard>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

using Messages = QList<QByteArray>;

// Channel 15 (0xBF): effect parameters.
QByteArray fx(int controller, int value) {
    // Forwards to cc() with the status byte filled in, so fx(7, 101) stands for the three bytes BF
    // 07 65. Expected messages are built this way and then compared as text through hex().
    return cc(0xBF, controller, value);
}
// Channel 14 (0xBE): equaliser parameters.
QByteArray eq(int controller, int value) {
    // The same controller number means different things on the two channels, so a test has to pick
    // fx() or eq() by parameter: eq(1, 89) is the LINE IN equaliser's pregain, while fx(1, 89) is
    // the LINE IN noise gate's first slider.
    return cc(0xBE, controller, value);
}

// Equaliser controllers: LINE IN from 0, MIC IN from 62; Enable, pregain,
// then per filter Enable, Type, H_F0, L_F0, Q, Gain.
enum FilterPart { Enable = 0, Type, High, Low, Q, Gain };
// One equaliser takes 2 + 10 * 6 = 62 controllers, which is why MIC IN begins at 62. LINE IN
// therefore covers 0 to 61 and MIC IN 62 to 123, with no gap between them.
int eqBase(bool mic) {
    return mic ? 62 : 0;
}
// The filter number n counts from 1, as in the object names, and part is the offset inside the
// filter's group of six. LINE IN filter 3, High gives 0 + 2 + 6 * 2 + 2 = 16; MIC IN filter 10,
// Gain gives 62 + 2 + 6 * 9 + 5 = 123, the last controller of the channel.
int filterController(bool mic, int n, FilterPart part) {
    return eqBase(mic) + 2 + 6 * (n - 1) + part;
}

// Turns messages into readable text such as "BE 0E 01 | BE 0F 05", so that a failed QCOMPARE
// prints the bytes of both sides. An empty list gives an empty string, which is how the tests
// state that nothing was sent.
QString hex(const Messages& messages) {
    QStringList parts;
    for (const QByteArray& m : messages)
        parts.append(QString::fromLatin1(m.toHex(' ').toUpper()));
    return parts.join(QStringLiteral(" | "));
}

// The tests compare this with QLabel::styleSheet() character by character, so the text inside the
// style comments counts as much as the colour does. It is UTF-8 and has to be converted with
// QString::fromUtf8 before a comparison. Green marks a block that is switched on.
const char* const kGreenTitle = "QLabel {background-color: #92d050; /* 橘色背景 */border-radius: "
                                "10px; /* 圆角大小 */padding: 10px; /* 内边距 */}";
// The look of a block that is switched off; it differs from the green one only in the background
// colour.
const char* const kGreyTitle = "QLabel {background-color: #d8d8d8; /* 橘色背景 */border-radius: "
                               "10px; /* 圆角大小 */padding: 10px; /* 内边距 */}";

// One row describes a slider after start-up. The ranges test checks the limits and the start
// value, and the start-up sequence test derives the expected messages from the controller and the
// start value.
struct BlockSlider {
    const char* name;
    int controller;
    // The start value also decides whether the slider appears in the start-up traffic: a vertical
    // slider that stands at 0 in the form and starts at 0 does not change, so its handler does not
    // run and nothing goes out.
    int min, max, start;
};

// Channel-15 sliders with their protocol controllers and start-up values,
// in start-up order.
const BlockSlider kLineSliders[] = {
    {"verticalSlider_line2_1_1", 1, 0, 127, 64},  {"verticalSlider_line2_1_2", 2, 0, 127, 3},
    {"verticalSlider_line2_1_3", 3, 0, 127, 1},   {"verticalSlider_line2_1_4", 4, 0, 127, 62},
    {"verticalSlider_line2_2_1", 7, 0, 127, 80},  {"verticalSlider_line2_3_1", 9, 0, 127, 25},
    {"verticalSlider_line2_3_2", 10, 0, 127, 50}, {"verticalSlider_line2_3_3", 11, 0, 100, 100},
    {"verticalSlider_line2_3_4", 12, 0, 100, 60}, {"verticalSlider_line2_3_5", 13, 0, 100, 50},
    {"verticalSlider_line2_4_1", 15, 0, 100, 50}, {"verticalSlider_line2_5_1", 18, 0, 127, 0},
};
// The rows follow the start-up order, not the controller numbers: the chorus runs 32, 33, 28, 30,
// 29, 31. The row for controller 28 is the only one with a minimum above 0, which costs one extra
// message at start-up. Reordering rows changes the sequence that startupSequenceInOrder expects.
const BlockSlider kMicSliders[] = {
    {"verticalSlider_line_1_1", 20, 0, 127, 64},  {"verticalSlider_line_1_2", 21, 0, 127, 3},
    {"verticalSlider_line_1_3", 22, 0, 127, 1},   {"verticalSlider_line_1_4", 23, 0, 127, 62},
    {"verticalSlider_line_2_1", 26, 0, 127, 80},  {"verticalSlider_line_4_1", 35, 0, 127, 25},
    {"verticalSlider_line_4_22", 36, 0, 127, 50}, {"verticalSlider_line_4_3", 37, 0, 100, 100},
    {"verticalSlider_line_4_4", 38, 0, 100, 60},  {"verticalSlider_line_4_5", 39, 0, 100, 50},
    {"verticalSlider_line_3_1", 32, 0, 100, 3},   {"verticalSlider_line_3_2", 33, 0, 100, 30},
    {"verticalSlider_line_3_3", 28, 3, 25, 25},   {"verticalSlider_line_3_4", 30, 0, 25, 13},
    {"verticalSlider_line_3_5", 29, 0, 13, 0},    {"verticalSlider_line_3_6", 31, 0, 50, 10},
    {"verticalSlider_line_5_1", 42, 0, 127, 0},
};

// The digit 2 in the prefix marks LINE IN, and MIC IN has none. The slider names are built on top
// of this one, so both families follow from a single rule.
QString filterBox(bool mic, int n) {
    return QString::fromLatin1(mic ? "checkBox_F1_%1" : "checkBox2_F1_%1").arg(n);
}
// The type box has a prefix of its own but the same numbering, so filter 9 of MIC IN is
// comboBox_F1_9 and that of LINE IN is comboBox2_F1_9.
QString typeBox(bool mic, int n) {
    return QString::fromLatin1(mic ? "comboBox_F1_%1" : "comboBox2_F1_%1").arg(n);
}
// The part k counts from 1: coarse frequency, fine frequency, Q, gain. filterSlider(false, 3, 2)
// is "checkBox2_F1_3_2", the fine frequency slider of LINE IN filter 3. Value labels add "_label"
// to this name, but there is none used for k = 2, whose value shows in the label of k = 1.
QString filterSlider(bool mic, int n, int k) {
    return filterBox(mic, n) + QStringLiteral("_%1").arg(k);
}

// The text of one value label at the moment each "value" debug line is
// written, so a test can tell a line written before the label from one
// written after it. Lines are passed on to the handler installed before.
QLabel* watchedLabel = nullptr;
// One entry per matching line, so the length of the list also tells how many such lines were
// written while the label was watched.
QStringList labelAtLine;
// The handler that was installed before snapshotLabel. It is put back after the watch, and until
// then it receives each line, so the trace recorder goes on recording.
QtMessageHandler passOn = nullptr;
// A message handler is a plain function pointer and cannot carry state, so the watched label and
// the collected texts live in the variables above. With no label set it merely passes lines on.
// The prefix "value" without punctuation matches the differing colons that the handlers write.
void snapshotLabel(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg && watchedLabel && text.startsWith(QLatin1String("value")))
        labelAtLine.append(watchedLabel->text());
    if (passOn)
        passOn(type, context, text);
}

} // namespace

// All tests share one window, one device and one recorder, and Qt Test runs the slots in the order
// they are declared here. A test must therefore leave controls as it found them, and the start-up
// checks must stay ahead of the tests that move controls. Changes go in through setControl() or
// the widgets, and takeSent() returns what reached the device.
class TestControls : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests; init() and cleanup() run around each test function and, for a
    // test with a _data function, around each of its rows.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Pure helpers.
    void mapRangeRounds_data();
    void mapRangeRounds();
    void combineBytesJoinsHalves_data();
    void combineBytesJoinsHalves();
    void filterTypeCodes_data();
    void filterTypeCodes();
    void tableCoversEveryParameterOnce();
    void rowsPointAtTheirProtocolEntries_data();
    void rowsPointAtTheirProtocolEntries();
    void inputsShareTheControllers_data();
    void inputsShareTheControllers();

    // Construction and start-up.
    void slotsConnectedByName();
    void slotConnectionsMatchQtsOwn();
    void startupSendsCounted();
    void startupRangesAndValues_data();
    void startupRangesAndValues();
    void typeBoxesListTheNineTypes();
    void startupChecksAndLabels();
    void startupSequenceInOrder();

    // One table over every control.
    void everyControl_data();
    void everyControl();
    void everyControlDuringDump_data();
    void everyControlDuringDump();
    void labelFormulas_data();
    void labelFormulas();
    void debugLines_data();
    void debugLines();
    void typeTextSlots_data();
    void typeTextSlots();
    void debugLinesAroundTheLabel_data();
    void debugLinesAroundTheLabel();

    // Multi-send handlers.
    void blockOffThenOn();
    void everyBlockOffThenOn_data();
    void everyBlockOffThenOn();
    void everyBlockOnWhenDumpBegins_data();
    void everyBlockOnWhenDumpBegins();
    void chorusOnSendsInSliderOrder();
    void micPregainOnStopsWhenDumpBegins();
    void micEqualiserOnWithTwoFiltersOff();
    void lineEqualiserOnSendsEnableFirst();
    void lineEqualiserOnStopsWhenDumpBegins_data();
    void lineEqualiserOnStopsWhenDumpBegins();
    void micEqualiserOnGoesOnWhenDumpBegins();
    void equaliserOffDisablesEverything();
    void filterOnWhileEqualiserOff();
    void filterOnSendsSix();
    void filterOnEnablesTypeAfterItsSends();
    void coarseToZeroLiftsFine();
    void coarseFromZeroLowersLimit();
    void frequencyPairStopsWhenDumpBegins_data();
    void frequencyPairStopsWhenDumpBegins();

    // Nested runs of the same box.
    void micEqualiserOffDuringItsOwnOn();
    void lineEqualiserOffDuringItsFirstSend();
    void filterOffDuringItsOwnOn();

    // The chorus depth slider's extras.
    void depthPressRunsTwice();
    void depthKeyReleaseSends();

    // Stands last and builds a window and a device of its own, so the shared pair is not involved.
    void timersRunInsideConstructor();

private:
    // Searches the whole tree below the window. A null result comes with a warning that names the
    // object, so a misspelt name can be told from wrong behaviour; tests that go on to use the
    // pointer more than once mostly check it with QVERIFY first.
    template <typename T> T* find(const QString& name) {
        T* object = window_->findChild<T*>(name);
        if (!object)
            qWarning() << "missing object" << name;
        return object;
    }
    // Also serves to discard traffic: tests call it without using the result after a preparing
    // step, so that the next call returns only what the step under test sent.
    Messages takeSent();
    void setControl(const QString& name, int value);
    int controlValue(const QString& name);
    void resetToFormState();

    // Created before the window and deleted after it, so that lines written during the window's
    // whole life are captured.
    TraceRecorder* trace_ = nullptr;
    // A copy of the lines written while the window was built. It is needed because init() clears
    // the recorder before the first test can look at it.
    QStringList constructionLines_;
    // Plugged in only after the window is built, so that the start-up sends find no open port.
    FakeDevice* device_ = nullptr;
    MainWindow* window_ = nullptr;
};

// The order matters. The recorder comes first to catch the construction lines, they are copied as
// soon as the constructor returns, and only then is the device plugged in and its port opened.
// With a device connected earlier, the count of "no connect" lines would not hold.
void TestControls::initTestCase() {
    trace_ = new TraceRecorder();
    window_ = new MainWindow();
    constructionLines_ = trace_->lines();
    // The test opens the port itself; keep the device check from closing it
    // for want of a menu selection.
    window_->deviceCheckTimer->stop();
    // The position in the destination list is asked from the device instead of being assumed to be
    // 0, since the list may hold other endpoints.
    device_ = new FakeDevice(QStringLiteral("Controls Test Device"));
    QVERIFY(window_->midiOut->connect(device_->destinationIndex()));
}

// The window goes before the device, so the port it has open still exists while it is taken down.
// The recorder goes last and covers both destructors.
void TestControls::cleanupTestCase() {
    delete window_;
    delete device_;
    delete trace_;
}

// Messages travel to the device on another thread. Waiting for the drain before clearing keeps a
// late message of the previous test from being counted in this one. It also lets a test end with a
// restoring setValue() without collecting its traffic.
void TestControls::init() {
    QVERIFY(midistandin::waitUntilDrained(10000));
    device_->clearReceived();
    trace_->clear();
}

// A failed QVERIFY or QCOMPARE returns from the test at once, so a test that raised the dump flag
// may never lower it. Resetting both flags here keeps one failure from silencing the sends of the
// tests that follow.
void TestControls::cleanup() {
    window_->start_read_flag = false;
    window_->sendEnabled = 1;
}

// The handlers have finished when setValue() or setChecked() returns, but the packets may still be
// on their way, hence the wait. Reading and then clearing makes each call return just the messages
// since the previous one. If the drain times out, a warning is written and whatever has arrived is
// returned.
Messages TestControls::takeSent() {
    if (!midistandin::waitUntilDrained(10000))
        qWarning() << "device did not drain";
    Messages messages = device_->messages();
    device_->clearReceived();
    return messages;
}

// Uses the widgets' own setters, so the handlers run through the normal change signals. Those
// signals come only when the value really changes: setting the present value runs no handler and
// sends nothing. For a check box any value but 0 means checked, and for a combo box the value is
// the index.
void TestControls::setControl(const QString& name, int value) {
    QObject* object = window_->findChild<QObject*>(name);
    if (auto* slider = qobject_cast<QSlider*>(object))
        slider->setValue(value);
    else if (auto* box = qobject_cast<QCheckBox*>(object))
        box->setChecked(value != 0);
    else if (auto* combo = qobject_cast<QComboBox*>(object))
        combo->setCurrentIndex(value);
    else
        qWarning() << "no control" << name;
}

// Gives back a number that setControl() accepts, so that a test can save and restore a control of
// any kind. A checked box reads as 2, the value of Qt::Checked, and the mute rows use the same 2
// as their target. A name that matches no control gives -1.
int TestControls::controlValue(const QString& name) {
    QObject* object = window_->findChild<QObject*>(name);
    if (auto* slider = qobject_cast<QSlider*>(object))
        return slider->value();
    if (auto* box = qobject_cast<QCheckBox*>(object))
        return box->isChecked() ? 2 : 0;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return combo->currentIndex();
    return -1;
}

// ---- pure helpers

void TestControls::mapRangeRounds_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("inMin");
    QTest::addColumn<double>("inMax");
    QTest::addColumn<double>("outMin");
    QTest::addColumn<double>("outMax");
    QTest::addColumn<double>("expected");
    // Results are rounded to two decimals: -90 + 64 * 90 / 127 is -44.6457, expected as -44.65.
    QTest::newRow("threshold 64") << 64.0 << 0.0 << 127.0 << -90.0 << 0.0 << -44.65;
    // The input range need not begin at 0. One step above 100 gives (101 - 100) * 12 / 27 =
    // 0.4444, so 0.44.
    QTest::newRow("gain 101") << 101.0 << 100.0 << 127.0 << 0.0 << 12.0 << 0.44;
    QTest::newRow("attack 1") << 1.0 << 0.0 << 127.0 << 0.0 << 508.0 << 4.0;
    QTest::newRow("dry 20") << 20.0 << 0.0 << 127.0 << 0.0 << 200.0 << 31.5;
    QTest::newRow("threshold 127") << 127.0 << 0.0 << 127.0 << -90.0 << 0.0 << 0.0;
}

void TestControls::mapRangeRounds() {
    QFETCH(double, value);
    QFETCH(double, inMin);
    QFETCH(double, inMax);
    QFETCH(double, outMin);
    QFETCH(double, outMax);
    QFETCH(double, expected);
    // For doubles QCOMPARE allows a relative difference of about one part in 10 to the 12th. That
    // absorbs binary representation errors but not a missing rounding step.
    QCOMPARE(mapRange(value, inMin, inMax, outMin, outMax), expected);
}

void TestControls::combineBytesJoinsHalves_data() {
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("hz");
    QTest::addColumn<bool>("warns");
    // Each half carries seven bits, so the high one counts 128: 1 * 128 + 72 = 200. The largest
    // pair gives 127 * 128 + 127 = 16383.
    QTest::newRow("200 Hz") << 1 << 72 << 200 << false;
    QTest::newRow("lowest") << 0 << 24 << 24 << false;
    QTest::newRow("highest") << 127 << 127 << 16383 << false;
    // A half outside 0 to 127 makes the whole result 0, whatever the other half holds, and writes
    // one warning. The rows put the bad value in either place and on both sides of the range.
    QTest::newRow("high too big") << 128 << 0 << 0 << true;
    QTest::newRow("negative") << -1 << 5 << 0 << true;
    QTest::newRow("low too big") << 3 << 200 << 0 << true;
}

void TestControls::combineBytesJoinsHalves() {
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, hz);
    QFETCH(bool, warns);
    QCOMPARE(int(combineBytes(high, low)), hz);
    // The recorder is emptied by init() before each row, so a warning from an earlier row cannot
    // be counted here.
    const QStringList warnings = trace_->lines(QtWarningMsg);
    QCOMPARE(warnings.count(QStringLiteral("Values should be in the range 0-127")), warns ? 1 : 0);
}

void TestControls::filterTypeCodes_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    // The codes are the values sent to the device and equal the positions in the type boxes, which
    // typeBoxesListTheNineTypes checks from the other side.
    QTest::newRow("Peaking") << "Peaking" << 0;
    QTest::newRow("Low Shelf") << "Low Shelf" << 1;
    QTest::newRow("High Shelf") << "High Shelf" << 2;
    QTest::newRow("Low Pass") << "Low Pass" << 3;
    QTest::newRow("High Pass") << "High Pass" << 4;
    QTest::newRow("Band Pass") << "Band Pass" << 5;
    QTest::newRow("Notch") << "Notch" << 6;
    QTest::newRow("Low Pass Order") << "Low Pass Order" << 7;
    QTest::newRow("High Pass Order") << "High Pass Order" << 8;
    // The match is exact. Differences in case, surrounding blanks and an empty name all give -1, a
    // value that no type has.
    QTest::newRow("lower case") << "peaking" << -1;
    QTest::newRow("blank before") << " Notch" << -1;
    QTest::newRow("blank after") << "Notch " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestControls::filterTypeCodes() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QCOMPARE(filterTypeCode(name), code);
}

// Every device parameter but the three commands belongs to exactly one row,
// and every row names a parameter of the protocol on the right channel.
void TestControls::tableCoversEveryParameterOnce() {
    // Counts the rows per pair of channel and parameter name. A duplicated row would show twice,
    // as a count of 2 and as a map smaller than the table.
    QMap<QPair<int, QString>, int> seen;
    for (const ControlRow& row : controlTable())
        ++seen[qMakePair(row.channel, row.parameter)];
    // 167 is 43 parameters on channel 15 plus 124 on channel 14.
    QCOMPARE(controlTable().size(), 167);
    QCOMPARE(seen.size(), 167);
    // LINE IN has 19 effect parameters (controllers 0 to 18) and 62 for its equaliser, which makes
    // 81. MIC IN has 24 (19 to 42) and 62, which makes 86.
    QCOMPARE(controlsOf(PanelInput::LineIn).size(), 81);
    QCOMPARE(controlsOf(PanelInput::MicIn).size(), 86);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QCOMPARE(it.value(), 1);
    int onFifteen = 0;
    for (const ControlRow& row : controlTable()) {
        QVERIFY2(window_->findChild<QWidget*>(row.objectName), qPrintable(row.objectName));
        if (row.channel == 15)
            ++onFifteen;
    }
    QCOMPARE(onFifteen, 43);
    // The object name of this slider and the name of its label do not follow the usual rule of
    // name plus "_label". The row has to hold both names as they are in the form, and a search for
    // the shorter slider name must find nothing.
    QVERIFY(findControl(QStringLiteral("verticalSlider_line_4_22")));
    QCOMPARE(findControl(QStringLiteral("verticalSlider_line_4_22"))->label,
             QStringLiteral("verticalSlider_line_4_2_label"));
    QVERIFY(!findControl(QStringLiteral("verticalSlider_line_4_2")));
}

// Each row's protocol entry carries the status and controller the protocol
// gives that control's parameter; the sender's name tables agree with the
// entry, and the read-back files the row under it.
void TestControls::rowsPointAtTheirProtocolEntries_data() {
    // The expected status and controller come from deviceParameters() in the test support code, so
    // the program's table is checked against a second source and not against itself.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("controller");

    // Channel 15 controllers 0 to 42, then channel 14 by the equaliser's rule.
    for (const Parameter& p : deviceParameters())
        QTest::addRow("%s", qPrintable(p.control)) << p.control << p.status << p.controller;
}

void TestControls::rowsPointAtTheirProtocolEntries() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(int, controller);

    const ControlRow* row = findControl(name);
    QVERIFY(row);
    QVERIFY(row->protocolEntry);
    const DeviceProtocol::Parameter& entry = *row->protocolEntry;
    QCOMPARE(entry.status(), status);
    // The low four bits of the status byte hold the channel as the table numbers it: 0xBF gives 15
    // and 0xBE gives 14.
    QCOMPARE(entry.channel, status & 0x0F);
    QCOMPARE(entry.controller, controller);
    QVERIFY(!entry.name.isEmpty());
    QCOMPARE(row->parameter, entry.name);
    QCOMPARE(row->channel, entry.channel);
    // The names are looked up in the table of the row's own channel. The default of -1 turns a
    // missing name into a failure, where QMap's usual default of 0 would pass for controller 0.
    const QMap<QString, int> names =
        status == 0xBF ? DeviceProtocol::effectParameters() : DeviceProtocol::equaliserParameters();
    QCOMPARE(names.value(entry.name, -1), controller);
    // Compares pointers: the read-back has to lead to the very same row object that findControl()
    // returns, not to a row with equal contents.
    QCOMPARE(readBackRow(status, controller), row);
    // The read-back applies it for the row's own input only.
    const bool line = row->input == PanelInput::LineIn;
    QCOMPARE(DeviceProtocol::kLineIn.contains(status, controller), line);
    QCOMPARE(DeviceProtocol::kMicIn.contains(status, controller), !line);
}

// The controllers each input's read-back applies: LINE IN 0 to 18 on 0xBF
// and 0 to 61 on 0xBE, MIC IN 19 to 42 and 62 to 123; nothing else.
void TestControls::inputsShareTheControllers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("controller");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("mic");

    // The rows sit on both sides of each boundary: 18 and 19 split the inputs on channel 15, 61
    // and 62 on channel 14, and 43 and 124 are the first numbers past the end.
    QTest::newRow("effect 0") << 0xBF << 0 << true << false;
    QTest::newRow("effect 18") << 0xBF << 18 << true << false;
    QTest::newRow("effect 19") << 0xBF << 19 << false << true;
    QTest::newRow("effect 42") << 0xBF << 42 << false << true;
    QTest::newRow("effect 43") << 0xBF << 43 << false << false;
    // The three commands share the status byte 0xBF with the effect parameters, so only the
    // controller number keeps them from being applied as control values.
    QTest::newRow("save command") << 0xBF << 125 << false << false;
    QTest::newRow("read command") << 0xBF << 126 << false << false;
    QTest::newRow("factory command") << 0xBF << 127 << false << false;
    QTest::newRow("effect -1") << 0xBF << -1 << false << false;
    QTest::newRow("equaliser 0") << 0xBE << 0 << true << false;
    QTest::newRow("equaliser 61") << 0xBE << 61 << true << false;
    QTest::newRow("equaliser 62") << 0xBE << 62 << false << true;
    QTest::newRow("equaliser 123") << 0xBE << 123 << false << true;
    QTest::newRow("equaliser 124") << 0xBE << 124 << false << false;
    QTest::newRow("equaliser -1") << 0xBE << -1 << false << false;
    QTest::newRow("channel 1") << 0xB0 << 1 << false << false;
    // The low four bits match channel 15, but the message is not a Control Change. The status has
    // to be compared as a whole byte.
    QTest::newRow("note on, channel 15") << 0x9F << 1 << false << false;
}

void TestControls::inputsShareTheControllers() {
    QFETCH(int, status);
    QFETCH(int, controller);
    QFETCH(bool, line);
    QFETCH(bool, mic);

    QCOMPARE(DeviceProtocol::kLineIn.contains(status, controller), line);
    QCOMPARE(DeviceProtocol::kMicIn.contains(status, controller), mic);
    // Exactly the controls' parameters are in the read-back table.
    QCOMPARE(readBackRow(status, controller) != nullptr, line || mic);
    // Together with the check above, the size rules out additional rows under numbers that the
    // data does not try.
    QCOMPARE(readBackTable().size(), 167);
}

// ---- construction and start-up

void TestControls::slotsConnectedByName() {
    // Qt writes this warning for a slot named on_object_signal when it finds no object with such a
    // signal. The slots reported here are not connected to anything by name, and the test pins
    // down exactly which ones they are.
    const QString prefix =
        QStringLiteral("QMetaObject::connectSlotsByName: No matching signal for ");
    QStringList unmatched;
    for (const QString& line : constructionLines_)
        if (line.startsWith(prefix))
            unmatched.append(line.mid(prefix.size()));
    QStringList expected;
    // Adds the text variant of the type slot for each of the 20 filters. With the four entries
    // after the loop that makes 24 names, the number that slotConnectionsMatchQtsOwn counts as
    // well.
    for (int n = 1; n <= 10; ++n) {
        expected.append(QStringLiteral("on_comboBox2_F1_%1_currentIndexChanged(QString)").arg(n));
        expected.append(QStringLiteral("on_comboBox_F1_%1_currentIndexChanged(QString)").arg(n));
    }
    expected.append(QStringLiteral("on_preset_comboBox_line_currentIndexChanged(QString)"));
    expected.append(QStringLiteral("on_preset_comboBox_line2_currentIndexChanged(QString)"));
    expected.append(QStringLiteral("on_checkBox2_F4_1_stateChanged(int)"));
    expected.append(QStringLiteral("on_actionUser_Manual_triggered()"));
    // Both lists are sorted because only the set of names matters here; the order of the lines is
    // compared in slotConnectionsMatchQtsOwn.
    std::sort(unmatched.begin(), unmatched.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(unmatched, expected);
}

// The window connects its handlers with a connector of its own. Qt's
// connection by name, run on a second window, must trace exactly the same
// connections and warnings, in the same order and under the same category.
void TestControls::slotConnectionsMatchQtsOwn() {
    static const char name[] = "qt.core.qmetaobject.connectslotsbyname";
    // Shows the category's debug lines (the connections) and leaves every
    // other category to the filter in place.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    // Only a lambda without captures converts to the function pointer that installFilter takes, so
    // the earlier filter is kept in a static variable. It is still null while installFilter runs
    // the new filter over the categories already registered, hence the test inside.
    previous = QLoggingCategory::installFilter([](QLoggingCategory* each) {
        if (previous)
            previous(each);
        if (qstrcmp(each->categoryName(), name) == 0)
            each->setEnabled(QtDebugMsg, true);
    });
    // Puts the earlier filter back on every way out, including the early return of a failed
    // QCOMPARE. Without it the connection lines would go on flooding the later tests.
    const auto restoreFilter = qScopeGuard([] { QLoggingCategory::installFilter(previous); });
    const QString category = QLatin1String(name);
    // Each line is prefixed with its message type, so a debug line and a warning with the same
    // text do not compare as equal.
    const auto linesOf = [&category](const TraceRecorder& recorder) {
        QStringList lines;
        for (const TraceRecorder::Entry& entry : recorder.entries())
            if (entry.category == category)
                lines.append(QString::number(entry.type) + QLatin1Char(' ') + entry.text);
        return lines;
    };
    QStringList ours;
    QStringList qts;
    {
        // The recorder is cleared before each of the two steps, so each list holds the lines of
        // one connector only. After the second step the window's slots are connected twice, so
        // this window is good for nothing else and is destroyed at the end of the block, before
        // the comparisons.
        trace_->clear();
        MainWindow other;
        ours = linesOf(*trace_);
        trace_->clear();
        QMetaObject::connectSlotsByName(&other);
        qts = linesOf(*trace_);
    }
    // 192 connections made plus the 24 slots without a matching signal.
    QCOMPARE(ours.size(), 192 + 24);
    QCOMPARE(ours.filter(QStringLiteral("QObject::connect(")).size(), 192);
    QCOMPARE(ours, qts);
}

// The 149 sends are 72 for LINE IN (11 sliders with a start value other than 0, the pregain, 10
// filters with 6 messages each) and 77 for MIC IN (15 such sliders, one extra message for the
// delay length, the pregain, and again 60). startupSequenceInOrder lists the same messages one by
// one.
void TestControls::startupSendsCounted() {
    // No port is open while the window is built: each start-up send is
    // dropped with one "no connect" line.
    QCOMPARE(constructionLines_.count(QStringLiteral("no connect")), 149);
    for (const QString& line : constructionLines_)
        QVERIFY2(!line.startsWith(QStringLiteral("Effect controls missing")), qPrintable(line));
}

void TestControls::startupRangesAndValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    for (const BlockSlider& s : kLineSliders)
        QTest::newRow(s.name) << s.name << s.min << s.max << s.start;
    for (const BlockSlider& s : kMicSliders)
        QTest::newRow(s.name) << s.name << s.min << s.max << s.start;
    QTest::newRow("line pregain") << "horizontalSlider_line2_6_1" << 4 << 118 << 89;
    QTest::newRow("mic pregain") << "horizontalSlider_line_6_1" << 4 << 118 << 89;
    // Start values of coarse frequency, fine frequency, Q and gain. Coarse 1 and fine 72 make 1 *
    // 128 + 72 = 200 Hz, and Q 3 shows as 0.71.
    const int starts[] = {1, 72, 3, 0};
    for (bool mic : {false, true})
        for (int n = 1; n <= 10; ++n)
            for (int k = 1; k <= 4; ++k) {
                const QString name = filterSlider(mic, n, k);
                QTest::newRow(qPrintable(name)) << name << 0 << 127 << starts[k - 1];
            }
}

// Reads the shared window as the constructor left it, so it has to run before any test that moves
// a slider without putting it back.
void TestControls::startupRangesAndValues() {
    QFETCH(QString, name);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QSlider* slider = find<QSlider>(name);
    QVERIFY(slider);
    QCOMPARE(slider->minimum(), min);
    QCOMPARE(slider->maximum(), max);
    QCOMPARE(slider->value(), value);
}

void TestControls::typeBoxesListTheNineTypes() {
    const QStringList names = {"Peaking",  "Low Shelf",      "High Shelf",
                               "Low Pass", "High Pass",      "Band Pass",
                               "Notch",    "Low Pass Order", "High Pass Order"};
    for (bool mic : {false, true})
        for (int n = 1; n <= 10; ++n) {
            QComboBox* box = find<QComboBox>(typeBox(mic, n));
            QVERIFY(box);
            // The count rules out a list filled twice. The loop below then ties each position to
            // the code that the same text is sent as, so the index of a type box can stand for the
            // code.
            QCOMPARE(box->count(), 9);
            QCOMPARE(box->currentText(), QStringLiteral("Peaking"));
            for (int i = 0; i < 9; ++i) {
                QCOMPARE(box->itemText(i), names[i]);
                QCOMPARE(filterTypeCode(box->itemText(i)), i);
            }
        }
}

void TestControls::startupChecksAndLabels() {
    for (int n = 1; n <= 6; ++n) {
        // Numbers 1 to 5 are the effect blocks and 6 is the equaliser, for both inputs.
        QVERIFY(find<QCheckBox>(QStringLiteral("checkBox_line2_%1").arg(n))->isChecked());
        QVERIFY(find<QCheckBox>(QStringLiteral("checkBox_line_%1").arg(n))->isChecked());
    }
    for (const char* mute :
         {"line_pregain_mute", "line_gain_mute", "mic_pregain_mute", "mic_gain_mute"})
        QVERIFY(!find<QCheckBox>(mute)->isChecked());
    for (bool mic : {false, true})
        for (int n = 1; n <= 10; ++n) {
            QVERIFY(find<QCheckBox>(filterBox(mic, n))->isChecked());
            QCOMPARE(find<QLabel>(filterSlider(mic, n, 1) + "_label")->text(), "200HZ");
            QCOMPARE(find<QLabel>(filterSlider(mic, n, 3) + "_label")->text(), "0.71");
            // The gain sliders ran no handler (start value = form value); the
            // label still shows their value, not the form's "0dB".
            QCOMPARE(find<QLabel>(filterSlider(mic, n, 4) + "_label")->text(), "-12");
        }
    // The values follow from the start values in the tables at the top: gain 80 shows (80 - 100) /
    // 2 = -10 dB, pregain 89 shows 89 - 100 = -11 dB, and wet 50 shows 50 * 300 / 127 = 118.1,
    // rounded to 118%.
    QCOMPARE(find<QLabel>("verticalSlider_line_3_5_label")->text(), QStringLiteral("0ms"));
    QCOMPARE(find<QLabel>("verticalSlider_line_3_3_label")->text(), QStringLiteral("25ms"));
    QCOMPARE(find<QLabel>("verticalSlider_line2_5_1_label")->text(), QStringLiteral("-50dB"));
    QCOMPARE(find<QLabel>("verticalSlider_line_5_1_label")->text(), QStringLiteral("-50dB"));
    QCOMPARE(find<QLabel>("verticalSlider_line2_2_1_label")->text(), QStringLiteral("-10dB"));
    QCOMPARE(find<QLabel>("horizontalSlider_line2_6_1_label")->text(), QStringLiteral("-11dB"));
    QCOMPARE(find<QLabel>("horizontalSlider_line_6_1_label")->text(), QStringLiteral("-11dB"));
    QCOMPARE(find<QLabel>("verticalSlider_line_4_2_label")->text(), QStringLiteral("118%"));
}

// Puts every slider and type box back into the state the form leaves them
// in, without running a handler, so init_value can be replayed on an open
// port.
void TestControls::resetToFormState() {
    const QList<QSlider*> sliders = window_->findChildren<QSlider*>();
    // 29 block sliders, 2 pregains and 10 * 4 filter sliders for each of the two inputs. A slider
    // added to the form changes this number and needs a form value in the loop below.
    QCOMPARE(sliders.size(), 111);
    for (QSlider* slider : sliders) {
        // Both setRange() and setValue() can change the value and would run the handler, which
        // would send and alter labels. The blocker is made anew in each turn and ends with it.
        const QSignalBlocker blocker(slider);
        // The range comes first because setValue() is held inside the range in force; most sliders
        // carry the start-up range by now.
        slider->setRange(0, 100);
        if (slider->objectName() == QLatin1String("verticalSlider_line2_2_1"))
            slider->setValue(10);
        else if (slider->orientation() == Qt::Horizontal)
            slider->setValue(50);
        else
            slider->setValue(0);
    }
    for (bool mic : {false, true})
        for (int n = 1; n <= 10; ++n) {
            QComboBox* box = find<QComboBox>(typeBox(mic, n));
            const QSignalBlocker blocker(box);
            // An empty combo box has the index -1, and the first item added to it becomes current.
            // That change to index 0 is what brings about the type message of each filter in the
            // replay, so leftover items would make it disappear.
            box->clear();
        }
}

// Repeats the start-up on an open port, since the first run had none and its bytes were dropped.
// The sliders have to be back at the form's values first: a slider already at its start value
// would not change and would send nothing.
void TestControls::startupSequenceInOrder() {
    resetToFormState();
    window_->init_value();

    Messages expected;
    for (const BlockSlider& s : kLineSliders)
        if (s.start != 0)
            expected.append(fx(s.controller, s.start));
    // The LINE IN pregain follows the block sliders of its input and precedes its filters; MIC IN
    // has the same arrangement within its half of the loop.
    expected.append(eq(1, 89));
    for (bool mic : {false, true}) {
        if (mic) {
            for (const BlockSlider& s : kMicSliders) {
                if (s.controller == 28) // delay length: raised to 3, then held at 25
                    expected.append(fx(28, 3));
                if (s.start != 0)
                    expected.append(fx(s.controller, s.start));
            }
            expected.append(eq(63, 89));
        }
        // Six messages per filter. Setting the coarse slider sends both halves while the fine one
        // is still 0; setting the fine slider then sends both again, now with 72. The gain is
        // missing because its start value equals the form's 0.
        for (int n = 1; n <= 10; ++n) {
            expected.append(eq(filterController(mic, n, Type), 0));
            expected.append(eq(filterController(mic, n, High), 1)); // coarse
            expected.append(eq(filterController(mic, n, Low), 0));
            expected.append(eq(filterController(mic, n, High), 1)); // fine
            expected.append(eq(filterController(mic, n, Low), 72));
            expected.append(eq(filterController(mic, n, Q), 3));
        }
    }
    QCOMPARE(expected.size(), 149);
    const Messages sent = takeSent();
    // Checked before the bytes, so that a lost or additional message shows as a plain number
    // before the long text comparison.
    QCOMPARE(sent.size(), 149);
    QCOMPARE(hex(sent), hex(expected));
    QCOMPARE(find<QLabel>("checkBox_F1_10_4_label")->text(), QStringLiteral("-12"));
}

// ---- every control

void TestControls::everyControl_data() {
    // Each row names a control, a new value, the messages that the change must cause, and the
    // label with its expected text. An empty label means that there is no text to check. The same
    // rows serve everyControlDuringDump, which ignores the messages.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    QTest::addColumn<Messages>("wire");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");

    // Holds only what differs between the block sliders. Their message is always one fx() with the
    // same value that the slider gets, and a null label stands for the slider's name plus
    // "_label".
    struct Row {
        const char* name;
        int value;
        int controller;
        const char* label;
        const char* text;
    };
    // Block sliders: values that differ from the start values.
    const Row sliders[] = {
        {"verticalSlider_line2_1_1", 0, 1, nullptr, "-90dB"},
        {"verticalSlider_line2_1_2", 4, 2, nullptr, "5"},
        {"verticalSlider_line2_1_3", 127, 3, nullptr, "508ms"},
        {"verticalSlider_line2_1_4", 127, 4, nullptr, "1016ms"},
        {"verticalSlider_line2_2_1", 101, 7, nullptr, "0.44dB"},
        {"verticalSlider_line2_3_1", 20, 9, nullptr, "32%"},
        {"verticalSlider_line2_3_2", 98, 10, nullptr, "232%"},
        {"verticalSlider_line2_3_3", 37, 11, nullptr, "37%"},
        {"verticalSlider_line2_3_4", 42, 12, nullptr, "42%"},
        {"verticalSlider_line2_3_5", 7, 13, nullptr, "7%"},
        {"verticalSlider_line2_4_1", 99, 15, nullptr, "99%"},
        {"verticalSlider_line2_5_1", 126, 18, nullptr, "11.56dB"},
        {"verticalSlider_line_1_1", 127, 20, nullptr, "0dB"},
        {"verticalSlider_line_1_2", 0, 21, nullptr, "1"},
        {"verticalSlider_line_1_3", 2, 22, nullptr, "8ms"},
        {"verticalSlider_line_1_4", 63, 23, nullptr, "504ms"},
        {"verticalSlider_line_2_1", 1, 26, nullptr, "-49.5dB"},
        {"verticalSlider_line_3_1", 30, 32, nullptr, "30%"},
        {"verticalSlider_line_3_2", 31, 33, nullptr, "31%"},
        {"verticalSlider_line_3_3", 10, 28, nullptr, "10ms"},
        // The rate is controller 30 and shows no unit; the depth is 29.
        {"verticalSlider_line_3_4", 7, 30, nullptr, "7"},
        {"verticalSlider_line_3_5", 5, 29, nullptr, "5ms"},
        {"verticalSlider_line_3_6", 11, 31, nullptr, "11%"},
        {"verticalSlider_line_4_1", 127, 35, nullptr, "200%"},
        {"verticalSlider_line_4_22", 98, 36, "verticalSlider_line_4_2_label", "232%"},
        {"verticalSlider_line_4_3", 1, 37, nullptr, "1%"},
        {"verticalSlider_line_4_4", 2, 38, nullptr, "2%"},
        {"verticalSlider_line_4_5", 3, 39, nullptr, "3%"},
        {"verticalSlider_line_5_1", 80, 42, nullptr, "-10dB"},
    };
    for (const Row& r : sliders)
        QTest::newRow(r.name) << r.name << r.value << Messages{fx(r.controller, r.value)}
                              << (r.label ? QString::fromLatin1(r.label)
                                          : QString::fromLatin1(r.name) + "_label")
                              << r.text;

    // Boxes on channel 15: Enable boxes switched off, mutes switched on.
    const QPair<const char*, int> enables[] = {
        {"checkBox_line2_1", 0},  {"checkBox_line2_2", 5},  {"checkBox_line2_3", 8},
        {"checkBox_line2_4", 14}, {"checkBox_line2_5", 16}, {"checkBox_line_1", 19},
        {"checkBox_line_2", 24},  {"checkBox_line_3", 27},  {"checkBox_line_4", 34},
        {"checkBox_line_5", 40},
    };
    // The Enable boxes are only switched off here, because that is a single message. Switching on
    // sends the values of the whole block and has tests of its own further down.
    for (const auto& e : enables)
        QTest::newRow(e.first) << e.first << 0 << Messages{fx(e.second, 0)} << QString()
                               << QString();
    const QPair<const char*, int> mutes[] = {{"line_pregain_mute", 6},
                                             {"line_gain_mute", 17},
                                             {"mic_pregain_mute", 25},
                                             {"mic_gain_mute", 41}};
    // The value 2 is what controlValue() reports for a checked box, while the device is sent 1.
    for (const auto& m : mutes)
        QTest::newRow(m.first) << m.first << 2 << Messages{fx(m.second, 1)} << QString()
                               << QString();

    // The equalisers.
    for (bool mic : {false, true}) {
        const int base = eqBase(mic);
        const QString enable = mic ? "checkBox_line_6" : "checkBox_line2_6";
        QTest::newRow(qPrintable(enable))
            << enable << 0 << Messages{eq(base, 0)} << QString() << QString();
        // The pregain label shows the value minus 100, so 4 reads as -96dB and 100 as 0dB. Its
        // controller comes right after the equaliser's Enable: 1 for LINE IN and 63 for MIC IN.
        const QString pregain = mic ? "horizontalSlider_line_6_1" : "horizontalSlider_line2_6_1";
        QTest::newRow(qPrintable(pregain))
            << pregain << (mic ? 4 : 100) << Messages{eq(base + 1, mic ? 4 : 100)}
            << pregain + "_label" << (mic ? "-96dB" : "0dB");
        for (int n = 1; n <= 10; ++n) {
            const QString box = filterBox(mic, n);
            QTest::newRow(qPrintable(box))
                << box << 0 << Messages{eq(filterController(mic, n, Enable), 0)} << QString()
                << QString();
            const QString type = typeBox(mic, n);
            QTest::newRow(qPrintable(type))
                << type << 6 << Messages{eq(filterController(mic, n, Type), 6)} << QString()
                << QString();
            // Both frequency halves go out whichever slider moves; the fine
            // slider's value shows in the coarse slider's label.
            const QString freq = filterSlider(mic, n, 1) + "_label";
            // The fine slider stays at its start value: 2 * 128 + 72 = 328.
            QTest::newRow(qPrintable(filterSlider(mic, n, 1)))
                << filterSlider(mic, n, 1) << 2
                << Messages{eq(filterController(mic, n, High), 2),
                            eq(filterController(mic, n, Low), 72)}
                << freq << "328HZ";
            // The coarse slider stays at 1: 1 * 128 + 10 = 138. The message for the coarse half is
            // sent although that half has not changed.
            QTest::newRow(qPrintable(filterSlider(mic, n, 2)))
                << filterSlider(mic, n, 2) << 10
                << Messages{eq(filterController(mic, n, High), 1),
                            eq(filterController(mic, n, Low), 10)}
                << freq << "138HZ";
            // The Q label spreads 0 to 127 over 0 to 30: 64 * 30 / 127 = 15.118, shown as 15.12.
            QTest::newRow(qPrintable(filterSlider(mic, n, 3)))
                << filterSlider(mic, n, 3) << 64 << Messages{eq(filterController(mic, n, Q), 64)}
                << filterSlider(mic, n, 3) + "_label"
                << "15.12";
            QTest::newRow(qPrintable(filterSlider(mic, n, 4)))
                << filterSlider(mic, n, 4) << 32 << Messages{eq(filterController(mic, n, Gain), 32)}
                << filterSlider(mic, n, 4) + "_label"
                << "-6";
        }
    }
}

void TestControls::everyControl() {
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(Messages, wire);
    QFETCH(QString, label);
    QFETCH(QString, text);

    const int before = controlValue(name);
    // A row whose target equals the present value would run no handler and prove nothing, so it
    // fails here with a clear cause.
    QVERIFY(before != value);
    setControl(name, value);
    // Taken before the control is put back, because putting it back sends as well, and for an
    // Enable box that is a whole series of messages.
    const Messages sent = takeSent();
    if (!label.isEmpty())
        QCOMPARE(find<QLabel>(label)->text(), text);
    setControl(name, before);
    takeSent();
    // The bytes are compared only after the control is back at its old value, so that a mismatch
    // does not carry a moved control into the next rows.
    QCOMPARE(hex(sent), hex(wire));
}

void TestControls::everyControlDuringDump_data() {
    everyControl_data();
}

// A configuration dump is being applied: labels follow, nothing is sent.
void TestControls::everyControlDuringDump() {
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, label);
    QFETCH(QString, text);

    // Raised before the first change and lowered by cleanup(), so that the change and its reversal
    // both happen under the flag.
    window_->start_read_flag = true;
    const int before = controlValue(name);
    setControl(name, value);
    const Messages sent = takeSent();
    if (!label.isEmpty())
        QCOMPARE(find<QLabel>(label)->text(), text);
    setControl(name, before);
    QCOMPARE(hex(sent), QString());
    // The second check covers the way back, which for an Enable box is the switch-on with its many
    // sends.
    QCOMPARE(hex(takeSent()), QString());
}

void TestControls::labelFormulas_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    const char* gain = "verticalSlider_line2_2_1";
    const char* gainLabel = "verticalSlider_line2_2_1_label";
    // The gain scale has two parts that meet at 100: half a decibel per step below, and 12 dB
    // spread over the 27 steps from 100 to 127 above.
    QTest::newRow("gain 80") << gain << gainLabel << 80 << "-10dB";
    QTest::newRow("gain 100") << gain << gainLabel << 100 << "0dB";
    QTest::newRow("gain 127") << gain << gainLabel << 127 << "12dB";
    QTest::newRow("threshold 63") << "verticalSlider_line2_1_1"
                                  << "verticalSlider_line2_1_1_label" << 63 << "-45.35dB";
    QTest::newRow("release 61") << "verticalSlider_line_1_4"
                                << "verticalSlider_line_1_4_label" << 61 << "488ms";
    // Dry spreads 0 to 200% over the slider and wet 0 to 300%, both shown without decimals: 24 *
    // 200 / 127 = 37.8 reads 38%, and 49 * 300 / 127 = 115.7 reads 116%.
    QTest::newRow("dry 24") << "verticalSlider_line2_3_1"
                            << "verticalSlider_line2_3_1_label" << 24 << "38%";
    QTest::newRow("wet 49") << "verticalSlider_line_4_22"
                            << "verticalSlider_line_4_2_label" << 49 << "116%";
    const char* q = "checkBox2_F1_5_3";
    const char* qLabel = "checkBox2_F1_5_3_label";
    QTest::newRow("Q 1") << q << qLabel << 1 << "0.24";
    QTest::newRow("Q 89") << q << qLabel << 89 << "21.02";
    QTest::newRow("Q 127") << q << qLabel << 127 << "30";
    const char* g = "checkBox_F1_7_4";
    const char* gLabel = "checkBox_F1_7_4_label";
    // The filter gain also has two parts, joined at 64. Below, 64 steps cover -12 to 0, so 63 is
    // -0.1875; above, 63 steps cover 0 to 12, so 65 is 0.1905. Both round to 0.19, and 96 gives 32
    // * 12 / 63 = 6.1.
    QTest::newRow("filter gain 63") << g << gLabel << 63 << "-0.19";
    QTest::newRow("filter gain 64") << g << gLabel << 64 << "0";
    QTest::newRow("filter gain 65") << g << gLabel << 65 << "0.19";
    QTest::newRow("filter gain 96") << g << gLabel << 96 << "6.1";
    QTest::newRow("filter gain 127") << g << gLabel << 127 << "12";
    const char* p = "horizontalSlider_line_6_1";
    QTest::newRow("pregain 118") << p << "horizontalSlider_line_6_1_label" << 118 << "18dB";
    QTest::newRow("pregain 32") << p << "horizontalSlider_line_6_1_label" << 32 << "-68dB";
    // The fine slider is at 72, so the label reads 127 * 128 + 72 = 16328.
    QTest::newRow("coarse 127") << "checkBox2_F1_9_1"
                                << "checkBox2_F1_9_1_label" << 127 << "16328HZ";
}

void TestControls::labelFormulas() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(int, value);
    QFETCH(QString, text);
    window_->start_read_flag = true; // labels only
    const int before = controlValue(name);
    setControl(name, value);
    // Checked while the slider is still at the new value; afterwards it goes back without sending,
    // since the flag is still set.
    QCOMPARE(find<QLabel>(label)->text(), text);
    setControl(name, before);
}

void TestControls::debugLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QStringList>("lines");
    // The expected lines are compared as they are written, with one or two colons, plain or
    // full-width, depending on the handler. An empty list means that the handler writes no such
    // line.
    QTest::newRow("threshold") << "verticalSlider_line2_1_1" << false << QStringList{"value: 30"};
    QTest::newRow("release") << "verticalSlider_line2_1_4" << false << QStringList{"value: 30"};
    QTest::newRow("post gain") << "verticalSlider_line2_5_1" << true << QStringList{"value: 30"};
    QTest::newRow("mic threshold") << "verticalSlider_line_1_1" << false << QStringList{};
    QTest::newRow("mic reverb dry")
        << "verticalSlider_line_4_1" << false << QStringList{"value:: 30"};
    QTest::newRow("mic reverb wet")
        << "verticalSlider_line_4_22" << true << QStringList{"value:: 30"};
    QTest::newRow("line pregain") << "horizontalSlider_line2_6_1" << true
                                  << QStringList{"value：： 30"};
    QTest::newRow("mic pregain") << "horizontalSlider_line_6_1" << false << QStringList{};
    // This pair shows that the gain of LINE IN filter 1 writes its line only outside a dump,
    // unlike the reverb wet and post gain sliders, which write theirs during one too.
    QTest::newRow("filter 1 gain") << "checkBox2_F1_1_4" << false << QStringList{"value:: 30"};
    QTest::newRow("filter 1 gain, dump") << "checkBox2_F1_1_4" << true << QStringList{};
    QTest::newRow("filter 2 gain") << "checkBox2_F1_2_4" << false << QStringList{};
}

void TestControls::debugLines() {
    QFETCH(QString, name);
    QFETCH(bool, reading);
    QFETCH(QStringList, lines);
    window_->start_read_flag = reading;
    const int before = controlValue(name);
    // Lines written before the change are dropped, and the loop below collects the new ones before
    // the control is put back, since the way back writes lines of its own.
    trace_->clear();
    setControl(name, 30);
    QStringList written;
    for (const QString& line : trace_->lines(QtDebugMsg))
        if (line.startsWith(QStringLiteral("value")))
            written.append(line);
    setControl(name, before);
    QCOMPARE(written, lines);
}

// The text variants of the type slots are reached by name only: each sends
// the code of the text, and MIC IN's filter 9 writes a line of its own first.
void TestControls::typeTextSlots_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("mic");
    QTest::addColumn<int>("filter");
    QTest::addColumn<int>("ownLines");
    QTest::newRow("mic filter 9") << "comboBox_F1_9" << true << 9 << 1;
    QTest::newRow("mic filter 8") << "comboBox_F1_8" << true << 8 << 0;
    QTest::newRow("line filter 9") << "comboBox2_F1_9" << false << 9 << 0;
}

void TestControls::typeTextSlots() {
    QFETCH(QString, box);
    QFETCH(bool, mic);
    QFETCH(int, filter);
    QFETCH(int, ownLines);
    takeSent();
    trace_->clear();
    // Builds the slot's name from the box's name. No signal leads to this slot, so it is called
    // through the meta-object, and the direct connection makes it finish before invokeMethod()
    // returns.
    const QByteArray slot = "on_" + box.toLatin1() + "_currentIndexChanged";
    QVERIFY(QMetaObject::invokeMethod(window_, slot.constData(), Qt::DirectConnection,
                                      Q_ARG(QString, QStringLiteral("Notch"))));
    QCOMPARE(trace_->lines(QtDebugMsg).count(QStringLiteral("1111")), ownLines);
    // Code 6 is Notch. The box itself still shows its old type, so the message has to come from
    // the text passed in.
    QCOMPARE(hex(takeSent()), hex({eq(filterController(mic, filter, Type), 6)}));
}

void TestControls::debugLinesAroundTheLabel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("beforeLabel");
    for (const char* name :
         {"verticalSlider_line2_1_1", "verticalSlider_line2_3_1", "verticalSlider_line2_3_2",
          "verticalSlider_line2_5_1", "verticalSlider_line_4_1"})
        QTest::newRow(name) << name << QString::fromLatin1(name) + "_label" << true;
    QTest::newRow("verticalSlider_line_4_22") << "verticalSlider_line_4_22"
                                              << "verticalSlider_line_4_2_label" << true;
    // The release writes after its label, the LINE IN pregain last, filter 1's
    // gain after its send.
    for (const char* name :
         {"verticalSlider_line2_1_4", "horizontalSlider_line2_6_1", "checkBox2_F1_1_4"})
        QTest::newRow(name) << name << QString::fromLatin1(name) + "_label" << false;
}

void TestControls::debugLinesAroundTheLabel() {
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(bool, beforeLabel);
    QLabel* shown = find<QLabel>(label);
    QVERIFY(shown);
    const int before = controlValue(name);
    // The slider must really move to 30, otherwise no handler runs and no line is written.
    QVERIFY(before != 30);
    const QString oldText = shown->text();
    watchedLabel = shown;
    labelAtLine.clear();
    // From here on each line passes through snapshotLabel first. The handler is taken out again
    // before the slider goes back, so that the way back adds no entries.
    passOn = qInstallMessageHandler(snapshotLabel);
    setControl(name, 30);
    qInstallMessageHandler(passOn);
    watchedLabel = nullptr;
    const QString newText = shown->text();
    setControl(name, before);
    takeSent();
    // With equal texts the comparison below could not tell the two orders apart.
    QVERIFY(oldText != newText);
    // Exactly one line must have been written. If the label still showed the old text at that
    // moment, the line came before the label was updated; the new text means that it came after.
    QCOMPARE(labelAtLine, QStringList{beforeLabel ? oldText : newText});
}

// ---- multi-send handlers

void TestControls::blockOffThenOn() {
    QCheckBox* box = find<QCheckBox>("checkBox_line2_1");
    QLabel* title = find<QLabel>("label_line2_noisegate");
    const char* names[] = {"verticalSlider_line2_1_1", "verticalSlider_line2_1_2",
                           "verticalSlider_line2_1_3", "verticalSlider_line2_1_4"};
    box->setChecked(false);
    // Switching off sends the Enable and nothing else; the slider values stay as they are.
    QCOMPARE(hex(takeSent()), hex({fx(0, 0)}));
    for (const char* name : names)
        QVERIFY(!find<QSlider>(name)->isEnabled());
    QCOMPARE(title->styleSheet(), QString::fromUtf8(kGreyTitle));
    // The same block in the other page's strip keeps the form's look.
    QLabel* otherStrip = find<QLabel>("label_line_noisegate");
    QVERIFY(otherStrip);
    QVERIFY(otherStrip->styleSheet() != QString::fromUtf8(kGreyTitle));

    find<QSlider>(names[1])->setValue(9); // a preset may move a slider of a block that is off
    QCOMPARE(hex(takeSent()), hex({fx(2, 9)}));

    box->setChecked(true);
    // Switching on reads the sliders at that moment, so the 9 set while the block was off is sent
    // and not the value from before.
    QCOMPARE(hex(takeSent()), hex({fx(0, 1), fx(1, 64), fx(2, 9), fx(3, 1), fx(4, 62)}));
    for (const char* name : names)
        QVERIFY(find<QSlider>(name)->isEnabled());
    QCOMPARE(title->styleSheet(), QString::fromUtf8(kGreenTitle));
    find<QSlider>(names[1])->setValue(3);
}

// Every block: off sends only its Enable = 0 and greys its sliders, Mute box
// and title; on sends Enable = 1 and then each slider's value in slider order.
void TestControls::everyBlockOffThenOn_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mute");
    QTest::addColumn<int>("enable");
    QTest::addColumn<QStringList>("sliders");
    QTest::addColumn<QList<int>>("controllers");
    // Appends each number to the prefix, since the sliders of a block are not numbered without
    // gaps: the second MIC IN reverb slider ends in 22.
    const auto names = [](const char* prefix, QList<int> parts) {
        QStringList result;
        for (int part : parts)
            result.append(QString::fromLatin1(prefix) + QString::number(part));
        return result;
    };
    QTest::newRow("LINE IN noise gate")
        << "checkBox_line2_1"
        << "label_line2_noisegate"
        << "" << 0 << names("verticalSlider_line2_1_", {1, 2, 3, 4}) << QList<int>{1, 2, 3, 4};
    QTest::newRow("LINE IN pregain")
        << "checkBox_line2_2"
        << "label_line2_pregain"
        << "line_pregain_mute" << 5 << names("verticalSlider_line2_2_", {1}) << QList<int>{7};
    QTest::newRow("LINE IN reverb") << "checkBox_line2_3"
                                    << "label_line2_reverb"
                                    << "" << 8 << names("verticalSlider_line2_3_", {1, 2, 3, 4, 5})
                                    << QList<int>{9, 10, 11, 12, 13};
    QTest::newRow("LINE IN 3D") << "checkBox_line2_4"
                                << "label_line2_3d"
                                << "" << 14 << names("verticalSlider_line2_4_", {1})
                                << QList<int>{15};
    QTest::newRow("LINE IN post gain")
        << "checkBox_line2_5"
        << "label_line2_gain"
        << "line_gain_mute" << 16 << names("verticalSlider_line2_5_", {1}) << QList<int>{18};
    // The controllers are listed in the order of the sliders, because the test pairs them by
    // position. For the chorus that order is not ascending.
    QTest::newRow("MIC IN noise gate")
        << "checkBox_line_1"
        << "label_mic_noisegate"
        << "" << 19 << names("verticalSlider_line_1_", {1, 2, 3, 4}) << QList<int>{20, 21, 22, 23};
    QTest::newRow("MIC IN pregain")
        << "checkBox_line_2"
        << "label_mic_pregain"
        << "mic_pregain_mute" << 24 << names("verticalSlider_line_2_", {1}) << QList<int>{26};
    QTest::newRow("MIC IN chorus")
        << "checkBox_line_3"
        << "label_mic_chorus"
        << "" << 27 << names("verticalSlider_line_3_", {1, 2, 3, 4, 5, 6})
        << QList<int>{32, 33, 28, 30, 29, 31};
    QTest::newRow("MIC IN reverb") << "checkBox_line_4"
                                   << "label_mic_reverb"
                                   << "" << 34 << names("verticalSlider_line_4_", {1, 22, 3, 4, 5})
                                   << QList<int>{35, 36, 37, 38, 39};
    QTest::newRow("MIC IN post gain")
        << "checkBox_line_5"
        << "label_mic_gain"
        << "mic_gain_mute" << 40 << names("verticalSlider_line_5_", {1}) << QList<int>{42};
}

void TestControls::everyBlockOffThenOn() {
    QFETCH(QString, box);
    QFETCH(QString, title);
    QFETCH(QString, mute);
    QFETCH(int, enable);
    QFETCH(QStringList, sliders);
    QFETCH(QList<int>, controllers);
    QCheckBox* enableBox = find<QCheckBox>(box);
    QLabel* titleLabel = find<QLabel>(title);
    QCheckBox* muteBox = mute.isEmpty() ? nullptr : find<QCheckBox>(mute);
    QVERIFY(enableBox && titleLabel && (mute.isEmpty() || muteBox));
    // The loops below use one index for both lists.
    QCOMPARE(sliders.size(), controllers.size());

    enableBox->setChecked(false);
    QCOMPARE(hex(takeSent()), hex({fx(enable, 0)}));
    for (const QString& slider : sliders)
        QVERIFY2(!find<QSlider>(slider)->isEnabled(), qPrintable(slider));
    if (muteBox)
        QVERIFY(!muteBox->isEnabled());
    QCOMPARE(titleLabel->styleSheet(), QString::fromUtf8(kGreyTitle));

    enableBox->setChecked(true);
    // The expected values are read from the sliders and not written as constants, so that this
    // test does not depend on the positions in which earlier ones left them.
    Messages expected{fx(enable, 1)};
    for (int i = 0; i < sliders.size(); ++i)
        expected.append(fx(controllers[i], find<QSlider>(sliders[i])->value()));
    QCOMPARE(hex(takeSent()), hex(expected));
    for (const QString& slider : sliders)
        QVERIFY2(find<QSlider>(slider)->isEnabled(), qPrintable(slider));
    if (muteBox)
        QVERIFY(muteBox->isEnabled());
    QCOMPARE(titleLabel->styleSheet(), QString::fromUtf8(kGreenTitle));
}

void TestControls::everyBlockOnWhenDumpBegins_data() {
    everyBlockOffThenOn_data();
}

// A dump that begins during the Enable send's pause: a block that has begun
// its sends makes them all (the sender still takes them while sendEnabled is
// set), except the MIC IN pregain, which tests the flag before each send.
void TestControls::everyBlockOnWhenDumpBegins() {
    QFETCH(QString, box);
    QFETCH(int, enable);
    QFETCH(QStringList, sliders);
    QFETCH(QList<int>, controllers);
    QCheckBox* enableBox = find<QCheckBox>(box);
    QVERIFY(enableBox);
    // Gives the switch-on below something to change, and its own Enable = 0 is discarded together
    // with anything older.
    enableBox->setChecked(false);
    takeSent();

    Messages expected{fx(enable, 1)};
    // For the MIC IN pregain only the Enable is expected, because its gain is held back by the
    // flag.
    if (box != QLatin1String("checkBox_line_2"))
        for (int i = 0; i < sliders.size(); ++i)
            expected.append(fx(controllers[i], find<QSlider>(sliders[i])->value()));
    // The pause after each send runs the event loop. A zero timer set up before the box changes
    // therefore fires inside the handler, during the first pause, and that is how the tests below
    // get in between two sends.
    QTimer::singleShot(0, window_, [this] { window_->start_read_flag = true; });
    enableBox->setChecked(true);
    QVERIFY(window_->start_read_flag); // the dump began inside the handler
    window_->start_read_flag = false;
    QCOMPARE(hex(takeSent()), hex(expected));
}

void TestControls::chorusOnSendsInSliderOrder() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_3");
    QCheckBox* mute = find<QCheckBox>("mic_pregain_mute");
    box->setChecked(false);
    QCOMPARE(hex(takeSent()), hex({fx(27, 0)}));
    // The Mute box of another block must not be greyed along with this one.
    QVERIFY(mute->isEnabled()); // not this block's
    box->setChecked(true);
    // Dry, Wet, Delay length, Modulation rate, Modulation depth, Feedback.
    QCOMPARE(hex(takeSent()), hex({fx(27, 1), fx(32, 3), fx(33, 30), fx(28, 25), fx(30, 13),
                                   fx(29, 0), fx(31, 10)}));
}

void TestControls::micPregainOnStopsWhenDumpBegins() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_2");
    QCheckBox* mute = find<QCheckBox>("mic_pregain_mute");
    // Checked first to show that switching the block off disables the Mute box but keeps its
    // state.
    mute->setChecked(true);
    box->setChecked(false);
    QCOMPARE(hex(takeSent()), hex({fx(25, 1), fx(24, 0)}));
    QVERIFY(!mute->isEnabled());
    QVERIFY(mute->isChecked());
    QVERIFY(!find<QSlider>("verticalSlider_line_2_1")->isEnabled());

    // A dump that begins during the Enable send's pause leaves the Gain unsent.
    QTimer::singleShot(0, window_, [this] { window_->start_read_flag = true; });
    box->setChecked(true);
    QCOMPARE(hex(takeSent()), hex({fx(24, 1)}));
    // Only the sends stop at the flag; the controls of the block are enabled all the same.
    QVERIFY(mute->isEnabled());
    window_->start_read_flag = false;
    mute->setChecked(false);
    takeSent();
}

void TestControls::micEqualiserOnWithTwoFiltersOff() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_6");
    // The filters are switched off while the equaliser is off, so the traffic of these steps is
    // short and is thrown away before the step under test.
    box->setChecked(false);
    find<QCheckBox>(filterBox(true, 2))->setChecked(false);
    find<QCheckBox>(filterBox(true, 5))->setChecked(false);
    takeSent();

    box->setChecked(true);
    // The order for MIC IN: ten filter enables, then the equaliser's own Enable, ten types, four
    // values per filter, and the pregain last. That makes 10 + 1 + 10 + 40 + 1 = 62. Filters that
    // are off still send their type and values, with Enable = 0.
    Messages expected;
    for (int n = 1; n <= 10; ++n)
        expected.append(eq(filterController(true, n, Enable), n == 2 || n == 5 ? 0 : 1));
    expected.append(eq(62, 1));
    for (int n = 1; n <= 10; ++n)
        expected.append(eq(filterController(true, n, Type), 0));
    for (int n = 1; n <= 10; ++n) {
        expected.append(eq(filterController(true, n, High), 1));
        expected.append(eq(filterController(true, n, Low), 72));
        expected.append(eq(filterController(true, n, Q), 3));
        expected.append(eq(filterController(true, n, Gain), 0));
    }
    expected.append(eq(63, 89));
    QCOMPARE(expected.size(), 62);
    QCOMPARE(hex(takeSent()), hex(expected));
    // The sliders of a filter that is off stay disabled, but its check box has to be usable, or
    // the filter could not be switched on again.
    for (int k = 1; k <= 4; ++k) {
        QVERIFY(!find<QSlider>(filterSlider(true, 2, k))->isEnabled());
        QVERIFY(!find<QSlider>(filterSlider(true, 5, k))->isEnabled());
        QVERIFY(find<QSlider>(filterSlider(true, 3, k))->isEnabled());
    }
    QVERIFY(find<QCheckBox>(filterBox(true, 2))->isEnabled());
    QCOMPARE(find<QLabel>("label_mic_eq")->styleSheet(), QString::fromUtf8(kGreenTitle));

    find<QCheckBox>(filterBox(true, 2))->setChecked(true);
    find<QCheckBox>(filterBox(true, 5))->setChecked(true);
    takeSent();
}

void TestControls::lineEqualiserOnSendsEnableFirst() {
    QCheckBox* box = find<QCheckBox>("checkBox_line2_6");
    box->setChecked(false);
    takeSent();
    QSlider* pregain = find<QSlider>("horizontalSlider_line2_6_1");
    QVERIFY(!pregain->isEnabled());
    // The Enable goes out before the page changes.
    bool pregainEnabledAtFirstSend = true;
    // Looks at the pregain slider during the pause of the first send. The variable begins as true,
    // so the test also fails if the timer never fires inside the handler.
    QTimer::singleShot(0, window_, [&] { pregainEnabledAtFirstSend = pregain->isEnabled(); });
    box->setChecked(true);
    const Messages sent = takeSent();
    // The same 62 messages as for MIC IN, but with the equaliser's Enable in front of the filter
    // enables. The count below makes sure that it is not repeated in the place where MIC IN has
    // it.
    QCOMPARE(sent.size(), 62);
    QCOMPARE(hex({sent.first()}), hex({eq(0, 1)}));
    QCOMPARE(hex({sent[1]}), hex({eq(filterController(false, 1, Enable), 1)}));
    QCOMPARE(hex({sent.last()}), hex({eq(1, 89)}));
    QCOMPARE(sent.count(eq(0, 1)), 1);
    QVERIFY(!pregainEnabledAtFirstSend);
    QVERIFY(pregain->isEnabled());
}

void TestControls::lineEqualiserOnStopsWhenDumpBegins_data() {
    QTest::addColumn<bool>("duringEnable");
    QTest::newRow("during the Enable send") << true;
    QTest::newRow("during the filter sends") << false;
}

// The LINE IN equaliser tests the flag before the filter parameters and again
// before the pregain.
void TestControls::lineEqualiserOnStopsWhenDumpBegins() {
    QFETCH(bool, duringEnable);
    QCheckBox* box = find<QCheckBox>("checkBox_line2_6");
    box->setChecked(false);
    takeSent();
    const QByteArray firstFilter = eq(filterController(false, 1, Enable), 1);
    // Stays unconnected in the first row; disconnecting an empty connection does nothing.
    QMetaObject::Connection hook;
    if (duringEnable)
        QTimer::singleShot(0, window_, [this] { window_->start_read_flag = true; });
    else // once the device has the first filter's Enable
        hook = connect(device_, &FakeDevice::packetReceived, window_,
                       [this, firstFilter](const QByteArray& bytes) {
                           if (bytes == firstFilter)
                               window_->start_read_flag = true;
                       });
    box->setChecked(true);
    disconnect(hook);
    window_->start_read_flag = false;
    const Messages sent = takeSent();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(hex({sent.first()}), hex({eq(0, 1)}));
    // The page changes all the same.
    QVERIFY(find<QSlider>("horizontalSlider_line2_6_1")->isEnabled());
    QCOMPARE(find<QLabel>("label_line2_eq")->styleSheet(), QString::fromUtf8(kGreenTitle));
    if (duringEnable) {
        // Only the Enable got out, since the flag was already set when the handler tested it
        // before the filters.
        QCOMPARE(sent.size(), 1);
    } else {
        // Enable, 10 filter enables, 10 types, 40 filter values; no pregain.
        QCOMPARE(sent.size(), 61);
        // 1 + 10 + 10 + 40 = 61 messages. Controller 1 is the LINE IN pregain, so the loop below
        // shows that the one missing message is that one and no other.
        QCOMPARE(hex({sent[1]}), hex({firstFilter}));
        for (const QByteArray& m : sent)
            QVERIFY2(m.at(1) != 1, qPrintable(hex({m})));
    }
}

// The MIC IN equaliser tests the flag once: a dump that begins during its
// sends stops none of them, the pregain included.
void TestControls::micEqualiserOnGoesOnWhenDumpBegins() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_6");
    box->setChecked(false);
    takeSent();
    // Fires in the pause after the first filter's Enable, which for MIC IN is the first message of
    // the series.
    QTimer::singleShot(0, window_, [this] { window_->start_read_flag = true; });
    box->setChecked(true);
    QVERIFY(window_->start_read_flag);
    window_->start_read_flag = false;
    const Messages sent = takeSent();
    QCOMPARE(sent.size(), 62);
    QCOMPARE(hex({sent.first()}), hex({eq(filterController(true, 1, Enable), 1)}));
    QCOMPARE(hex({sent.last()}), hex({eq(63, 89)}));
}

void TestControls::equaliserOffDisablesEverything() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_6");
    // Switched off beforehand so that the test can tell two causes apart: its type box is disabled
    // by the filter itself, while the equaliser leaves type boxes alone.
    find<QCheckBox>(filterBox(true, 4))->setChecked(false);
    takeSent();
    box->setChecked(false);
    QCOMPARE(hex(takeSent()), hex({eq(62, 0)}));
    QVERIFY(!find<QSlider>("horizontalSlider_line_6_1")->isEnabled());
    for (int n = 1; n <= 10; ++n) {
        QVERIFY(!find<QCheckBox>(filterBox(true, n))->isEnabled());
        for (int k = 1; k <= 4; ++k)
            QVERIFY(!find<QSlider>(filterSlider(true, n, k))->isEnabled());
    }
    // A disabled filter box keeps its check mark, which is how the equaliser knows which filters
    // to enable again when it comes back on.
    QVERIFY(find<QCheckBox>(filterBox(true, 1))->isChecked());
    QVERIFY(find<QComboBox>(typeBox(true, 1))->isEnabled()); // type boxes unchanged
    QVERIFY(!find<QComboBox>(typeBox(true, 4))->isEnabled());
    QCOMPARE(find<QLabel>("label_mic_eq")->styleSheet(), QString::fromUtf8(kGreyTitle));

    box->setChecked(true);
    takeSent();
    // Filter 4 is unchecked, so switching the equaliser on must not enable its sliders.
    QVERIFY(!find<QSlider>(filterSlider(true, 4, 1))->isEnabled());
    find<QCheckBox>(filterBox(true, 4))->setChecked(true);
    takeSent();
    QVERIFY(find<QComboBox>(typeBox(true, 4))->isEnabled());
}

void TestControls::filterOnWhileEqualiserOff() {
    QCheckBox* eqBox = find<QCheckBox>("checkBox_line2_6");
    QCheckBox* filter = find<QCheckBox>(filterBox(false, 7));
    eqBox->setChecked(false);
    takeSent();
    // Switched off while its equaliser is off: greys, sends, disables its type.
    filter->setChecked(false);
    QCOMPARE(hex(takeSent()), hex({eq(filterController(false, 7, Enable), 0)}));
    QVERIFY(!find<QComboBox>(typeBox(false, 7))->isEnabled());
    // Switched on while its equaliser is off: nothing at all.
    filter->setChecked(true);
    QCOMPARE(hex(takeSent()), QString());
    QVERIFY(!find<QComboBox>(typeBox(false, 7))->isEnabled());
    QVERIFY(!find<QSlider>(filterSlider(false, 7, 3))->isEnabled());

    eqBox->setChecked(true);
    takeSent();
    // The equaliser enables the sliders because the filter's box is checked, although switching
    // the filter on earlier had no effect of its own.
    QVERIFY(find<QSlider>(filterSlider(false, 7, 3))->isEnabled());
    QVERIFY(!find<QComboBox>(typeBox(false, 7))->isEnabled()); // keeps its state
    // An off and on with the equaliser running brings the type box back and leaves the filter as
    // the other tests expect it.
    filter->setChecked(false);
    filter->setChecked(true);
    takeSent();
    QVERIFY(find<QComboBox>(typeBox(false, 7))->isEnabled());
}

void TestControls::filterOnSendsSix() {
    QCheckBox* filter = find<QCheckBox>(filterBox(false, 3));
    find<QComboBox>(typeBox(false, 3))->setCurrentIndex(5); // Band Pass
    filter->setChecked(false);
    // Two messages are expected: the type chosen in the line above and then the Enable = 0.
    QCOMPARE(hex(takeSent()), hex({eq(15, 5), eq(14, 0)}));
    QVERIFY(!find<QComboBox>(typeBox(false, 3))->isEnabled());
    filter->setChecked(true);
    // LINE IN filter 3: controllers 14 to 19.
    QCOMPARE(hex(takeSent()),
             hex({eq(14, 1), eq(15, 5), eq(16, 1), eq(17, 72), eq(18, 3), eq(19, 0)}));
    QVERIFY(find<QComboBox>(typeBox(false, 3))->isEnabled());
    for (int k = 1; k <= 4; ++k)
        QVERIFY(find<QSlider>(filterSlider(false, 3, k))->isEnabled());
    // Back to Peaking, which later tests expect as type 0 in the equaliser's series.
    find<QComboBox>(typeBox(false, 3))->setCurrentIndex(0);
    takeSent();
}

// The type box of a filter switched on becomes usable only once all six sends
// are done: it is looked at on every turn of the event loop during their
// pauses.
void TestControls::filterOnEnablesTypeAfterItsSends() {
    QCheckBox* filter = find<QCheckBox>(filterBox(true, 9));
    QComboBox* type = find<QComboBox>(typeBox(true, 9));
    filter->setChecked(false);
    takeSent();
    QVERIFY(!type->isEnabled());

    int looks = 0;
    int enabledLooks = 0;
    QTimer watch;
    // An interval of 0 makes the timer fire on each turn of the event loop, so every pause of the
    // handler is sampled.
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, window_, [&] {
        ++looks;
        if (type->isEnabled())
            ++enabledLooks;
    });
    watch.start();
    filter->setChecked(true);
    watch.stop();
    QCOMPARE(takeSent().size(), 6);
    // Shows that the watch really ran during the six sends. Without it, a handler that never
    // reached the event loop would pass with no looks at all.
    QVERIFY(looks >= 6);
    QCOMPARE(enabledLooks, 0);
    QVERIFY(type->isEnabled());
}

void TestControls::coarseToZeroLiftsFine() {
    QSlider* coarse = find<QSlider>(filterSlider(true, 6, 1));
    QSlider* fine = find<QSlider>(filterSlider(true, 6, 2));
    QLabel* label = find<QLabel>(filterSlider(true, 6, 1) + "_label");
    // A fine value below 24 is allowed as long as the coarse half is not 0.
    fine->setValue(10);
    QCOMPARE(hex(takeSent()),
             hex({eq(filterController(true, 6, High), 1), eq(filterController(true, 6, Low), 10)}));
    QCOMPARE(label->text(), QStringLiteral("138HZ"));
    coarse->setValue(0);
    const int h = filterController(true, 6, High);
    const int l = filterController(true, 6, Low);
    // With coarse 0 the limit of the fine slider goes up to 24, which lifts it from 10 and runs
    // its handler inside the coarse one. The inner pair (0, 24) goes out between the outer run's
    // two halves, and the outer run then sends the lifted 24 and not the old 10.
    QCOMPARE(hex(takeSent()), hex({eq(h, 0), eq(h, 0), eq(l, 24), eq(l, 24)}));
    QCOMPARE(fine->value(), 24);
    QCOMPARE(fine->minimum(), 24);
    QCOMPARE(label->text(), QStringLiteral("24HZ"));
    fine->setValue(3); // cannot go below 24
    // The value is held at 24, so nothing changes, no handler runs and nothing is sent.
    QCOMPARE(fine->value(), 24);
    QCOMPARE(hex(takeSent()), QString());
}

void TestControls::coarseFromZeroLowersLimit() {
    QSlider* coarse = find<QSlider>(filterSlider(true, 6, 1));
    QSlider* fine = find<QSlider>(filterSlider(true, 6, 2));
    // Takes over from coarseToZeroLiftsFine, which leaves the coarse slider at 0 and the fine one
    // at 24. The two tests have to stay in this order.
    QCOMPARE(coarse->value(), 0);
    coarse->setValue(1);
    const int h = filterController(true, 6, High);
    const int l = filterController(true, 6, Low);
    // Lowering the limit does not move the fine slider, so there is no inner run and just one pair
    // goes out. The label reads 1 * 128 + 24 = 152.
    QCOMPARE(hex(takeSent()), hex({eq(h, 1), eq(l, 24)}));
    QCOMPARE(fine->minimum(), 0);
    QCOMPARE(fine->value(), 24);
    QCOMPARE(find<QLabel>(filterSlider(true, 6, 1) + "_label")->text(), QStringLiteral("152HZ"));
    // Puts the filter back to 200 Hz, which later tests count on.
    fine->setValue(72);
    takeSent();
}

void TestControls::frequencyPairStopsWhenDumpBegins_data() {
    QTest::addColumn<bool>("coarse"); // which half moves
    QTest::addColumn<bool>("mic");
    QTest::newRow("LINE IN coarse") << true << false;
    QTest::newRow("LINE IN fine") << false << false;
    QTest::newRow("MIC IN coarse") << true << true;
    QTest::newRow("MIC IN fine") << false << true;
}

// Both frequency slots read the flag again before the second half: a dump that
// begins during the first half's pause leaves the second unsent.
void TestControls::frequencyPairStopsWhenDumpBegins() {
    QFETCH(bool, coarse);
    QFETCH(bool, mic);
    QSlider* high = find<QSlider>(filterSlider(mic, 4, 1));
    QSlider* low = find<QSlider>(filterSlider(mic, 4, 2));
    QVERIFY(high && low);
    const int highBefore = high->value();
    const int lowBefore = low->value();
    QTimer::singleShot(0, window_, [this] { window_->start_read_flag = true; });
    if (coarse)
        high->setValue(highBefore + 2);
    else
        low->setValue(lowBefore + 2);
    QVERIFY(window_->start_read_flag);
    window_->start_read_flag = false;
    // The coarse half is sent first whichever slider moved, so it is the one that gets out. When
    // the fine slider moved, its new value has not reached the device.
    QCOMPARE(hex(takeSent()), hex({eq(filterController(mic, 4, High), high->value())}));
    // The label follows the sliders even though the device got only half of the pair.
    QCOMPARE(find<QLabel>(filterSlider(mic, 4, 1) + "_label")->text(),
             QString("%1HZ").arg(high->value() * 128 + low->value()));

    // The flag is down again at this point, so these changes send complete pairs, which are then
    // discarded.
    high->setValue(highBefore);
    low->setValue(lowBefore);
    takeSent();
}

// ---- nested runs of the same box

// Switched off while its own switch-on still sends: without a run counter the
// outer run would go on and send Enable = 1 after the inner Enable = 0.
void TestControls::micEqualiserOffDuringItsOwnOn() {
    QCheckBox* box = find<QCheckBox>("checkBox_line_6");
    box->setChecked(false);
    takeSent();
    // Fires in the pause after the first send of the outer run, so the switch-off runs from start
    // to end inside the switch-on.
    QTimer::singleShot(0, window_, [box] { box->setChecked(false); });
    box->setChecked(true);
    const Messages sent = takeSent();
    // The first filter enable, during whose pause the box went off, then the
    // inner run's Enable = 0, and nothing after it.
    QCOMPARE(hex(sent), hex({eq(filterController(true, 1, Enable), 1), eq(62, 0)}));
    QVERIFY(!box->isChecked());
    QVERIFY(!find<QSlider>("horizontalSlider_line_6_1")->isEnabled());
    for (int n = 1; n <= 10; ++n)
        QVERIFY(!find<QCheckBox>(filterBox(true, n))->isEnabled());
    // Shows that a run cut short leaves nothing behind: the next switch-on sends the full series
    // again.
    box->setChecked(true);
    QCOMPARE(takeSent().size(), 62);
}

// The LINE IN equaliser sends Enable = 1 before it changes the page; an "off"
// nested in that send must not be followed by the outer run enabling the
// controls of an unchecked equaliser.
void TestControls::lineEqualiserOffDuringItsFirstSend() {
    QCheckBox* box = find<QCheckBox>("checkBox_line2_6");
    box->setChecked(false);
    takeSent();
    QTimer::singleShot(0, window_, [box] { box->setChecked(false); });
    box->setChecked(true);
    // The inner run's Enable = 0 has to be the last message, or the device would be on while the
    // box is unchecked.
    QCOMPARE(hex(takeSent()), hex({eq(0, 1), eq(0, 0)}));
    QVERIFY(!box->isChecked());
    QVERIFY(!find<QSlider>("horizontalSlider_line2_6_1")->isEnabled());
    QCOMPARE(find<QLabel>("label_line2_eq")->styleSheet(), QString::fromUtf8(kGreyTitle));
    for (int n = 1; n <= 10; ++n) {
        // If the outer run went on after the inner one, it would enable these boxes and sliders
        // again.
        QVERIFY(!find<QCheckBox>(filterBox(false, n))->isEnabled());
        QVERIFY(!find<QSlider>(filterSlider(false, n, 1))->isEnabled());
    }
    box->setChecked(true);
    QCOMPARE(takeSent().size(), 62);
}

void TestControls::filterOffDuringItsOwnOn() {
    QCheckBox* filter = find<QCheckBox>(filterBox(true, 8));
    QComboBox* type = find<QComboBox>(typeBox(true, 8));
    filter->setChecked(false);
    takeSent();
    QTimer::singleShot(0, window_, [filter] { filter->setChecked(false); });
    filter->setChecked(true);
    const int enable = filterController(true, 8, Enable);
    // The other five messages of the switch-on must not follow the inner Enable = 0.
    QCOMPARE(hex(takeSent()), hex({eq(enable, 1), eq(enable, 0)}));
    QVERIFY(!type->isEnabled());
    QVERIFY(!find<QSlider>(filterSlider(true, 8, 4))->isEnabled());
    filter->setChecked(true);
    QCOMPARE(takeSent().size(), 6);
    QVERIFY(type->isEnabled());
}

// ---- chorus depth

void TestControls::depthPressRunsTwice() {
    QSlider* depth = find<QSlider>("verticalSlider_line_3_5");
    depth->setValue(4);
    takeSent();
    trace_->clear();
    // Emitted directly, without a mouse, so only the slots connected to the signal run and the
    // slider's own state is untouched.
    emit depth->sliderPressed();
    // Two lines for one press: the handler runs twice for each signal.
    QCOMPARE(trace_->count(QStringLiteral("Slider pressed, initial value: 4")), 2);
    QCOMPARE(window_->sliderInitialValue, 4);
    emit depth->sliderReleased();
    // The value is the same as at the press, so the release has nothing to send.
    QCOMPARE(hex(takeSent()), QString());
    depth->setValue(0);
}

void TestControls::depthKeyReleaseSends() {
    QSlider* depth = find<QSlider>("verticalSlider_line_3_5");
    QSlider* rate = find<QSlider>("verticalSlider_line_3_4");
    // A widget on a hidden page cannot take the focus, so the page with the slider is brought to
    // the front before the window is shown.
    find<QStackedWidget>("stackedWidget")->setCurrentIndex(1); // MIC IN page
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_));

    depth->setValue(5);
    takeSent();
    depth->setFocus();
    QTRY_VERIFY(depth->hasFocus());
    // A click is a press and a release. The press moves the slider from 5 to 6 and the release
    // follows, which accounts for the two equal messages.
    QTest::keyClick(depth, Qt::Key_Up);
    QCOMPARE(depth->value(), 6);
    // Once from the value change, once from the release.
    QCOMPARE(hex(takeSent()), hex({fx(29, 6), fx(29, 6)}));

    // 13 is the slider's maximum, so the Up key changes nothing and only the message of the key
    // release remains.
    depth->setValue(13);
    takeSent();
    depth->setFocus();
    QTest::keyClick(depth, Qt::Key_Up);
    QCOMPARE(hex(takeSent()), hex({fx(29, 13)}));

    // During a dump the release sends nothing either.
    window_->start_read_flag = true;
    QTest::keyRelease(depth, Qt::Key_Down);
    QCOMPARE(hex(takeSent()), QString());
    window_->start_read_flag = false;

    // Another widget focused: the release sends nothing from the window.
    rate->setFocus();
    QTRY_VERIFY(rate->hasFocus());
    // Another slider has the focus now, so the release must not send the depth.
    QTest::keyRelease(rate, Qt::Key_Up);
    QCOMPARE(hex(takeSent()), QString());

    depth->setValue(0);
    takeSent();
    // Hides the window and returns to the first page, the state in which the other tests found it.
    window_->hide();
    find<QStackedWidget>("stackedWidget")->setCurrentIndex(0);
}

// The list timer runs inside the start-up sends' pauses: a destination that
// appears while the window is built is in the menu when the constructor
// returns.
void TestControls::timersRunInsideConstructor() {
    FakeDevice* late = nullptr;
    // The device can only be created if the event loop runs before the constructor returns,
    // because nothing else processes events in between. The check for a null pointer below
    // therefore proves that the pauses happened inside the constructor.
    QTimer::singleShot(0, [&late] { late = new FakeDevice(QStringLiteral("Late Device")); });
    auto* second = new MainWindow();
    QVERIFY(late);
    QMenu* menu = second->findChild<QMenu*>(QStringLiteral("menuMIDI_Out"));
    QVERIFY(menu);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->text());
    const bool listed = std::any_of(entries.cbegin(), entries.cend(), [](const QString& text) {
        // The number after the bracket is the position in the destination list, which depends on
        // what else is plugged in, so only the part before it is compared.
        return text.startsWith(QStringLiteral("Late Device ["));
    });
    // Both objects are deleted before the final check, because a failed QVERIFY2 would return and
    // leave the extra window and its device to the end of the run.
    delete second;
    delete late;
    QVERIFY2(listed, qPrintable(entries.join(QStringLiteral(", "))));
}

// Creates the application object that widgets and timers need and runs the slots of the class. The
// include that follows brings in the moc code, which a class with Q_OBJECT needs when it is
// defined in a source file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
