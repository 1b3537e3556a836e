// The device link: port lists and the "MIDI Devices" menu, connecting and
// pairing, watching the device, the configuration read-back and the commands
// Read, Set and Factory Reset. One window serves the whole class; init() puts
// its link back to the idle state before every test.

#include "app/mainwindow.h"
#include "device/configurationreadback.h"
#include "midi/midiporthandles.h"
#include "midi/qmidiin.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "support/deviceparameters.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/modalanswerer.h"
#include "support/tracerecorder.h"

#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QtTest>

#include <CoreMIDI/CoreMIDI.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Matches how Qt's debug stream prints a plain QString, so a label can be looked up inside a
// recorded trace line. Nothing is escaped here, so the text must not hold quotes or backslashes
// itself.
QString quoted(const QString& text) {
    return '"' + text + '"';
}

// Bare endpoints with chosen names, for port lists that no single device
// makes: a destination without a source, a source named unlike its
// destination, a dozen ports at once.
class Ports {
public:
    Ports() { MIDIClientCreate(CFSTR("devicelink test ports"), nullptr, nullptr, &client_); }
    ~Ports() {
        clear();
        MIDIClientDispose(client_);
    }
    MIDIEndpointRef addDestination(const QString& name) {
        MIDIEndpointRef ref = 0;
        const QByteArray utf8 = name.toUtf8();
        CFStringRef cfName =
            CFStringCreateWithCString(nullptr, utf8.constData(), kCFStringEncodingUTF8);
        MIDIDestinationCreate(client_, cfName, &Ports::ignore, nullptr, &ref);
        CFRelease(cfName);
        endpoints_.push_back(ref);
        return ref;
    }
    MIDIEndpointRef addSource(const QString& name) {
        MIDIEndpointRef ref = 0;
        const QByteArray utf8 = name.toUtf8();
        CFStringRef cfName =
            CFStringCreateWithCString(nullptr, utf8.constData(), kCFStringEncodingUTF8);
        MIDISourceCreate(client_, cfName, &ref);
        CFRelease(cfName);
        endpoints_.push_back(ref);
        return ref;
    }
    void rename(MIDIEndpointRef ref, const QString& name) {
        const QByteArray utf8 = name.toUtf8();
        CFStringRef cfName =
            CFStringCreateWithCString(nullptr, utf8.constData(), kCFStringEncodingUTF8);
        MIDIObjectSetStringProperty(ref, kMIDIPropertyName, cfName);
        MIDIObjectSetStringProperty(ref, kMIDIPropertyDisplayName, cfName);
        CFRelease(cfName);
    }
    void remove(MIDIEndpointRef ref) {
        MIDIEndpointDispose(ref);
        endpoints_.erase(std::remove(endpoints_.begin(), endpoints_.end(), ref), endpoints_.end());
    }
    void clear() {
        for (MIDIEndpointRef ref : endpoints_)
            MIDIEndpointDispose(ref);
        endpoints_.clear();
    }

private:
    static void ignore(const MIDIPacketList*, void*, void*) {}
    MIDIClientRef client_ = 0;
    std::vector<MIDIEndpointRef> endpoints_;
};

// Keeps the menu's own order, so comparing the result with an expected list checks the order of
// the entries as well as their texts.
QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        texts << action->text();
    return texts;
}

// Compares the whole text, index included, and returns the first match or nullptr. The pointer
// belongs to the present menu: after a rebuild the same text is carried by another action, so
// tests look it up again.
QAction* menuEntry(QMenu* menu, const QString& text) {
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

// The fake device with its dump split into packets of 16 messages, as a
// device sends them, each well within a packet's nominal 256 bytes.
class Device : public FakeDevice {
public:
    Device(const QString& destination, const QString& source) : FakeDevice(destination, source) {
        // A message is three bytes, so a full packet holds 16 * 3 = 48 bytes. A dump of more than
        // 16 messages therefore reaches the window in several packets, and the read-back has to
        // last across them.
        setMessagesPerPacket(16);
    }
};

// A control's state as one number: slider value, box checked, type index.
int controlState(QWidget* control) {
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->isChecked() ? 1 : 0;
    if (auto* types = qobject_cast<QComboBox*>(control))
        return types->currentIndex();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        return slider->value();
    // Reached for a null pointer or another kind of widget, since qobject_cast gives null for
    // both. The value equals no state that these tests expect, so a comparison fails instead of
    // the test crashing.
    return -100;
}

// Uses the widgets' ordinary setters, so their change signals fire and the window's handlers run
// as they would for a user. Setting the state that a control already has changes nothing and emits
// no change signal. Sliders hold a value outside their range at the nearer end.
void setControlState(QWidget* control, int state) {
    if (auto* box = qobject_cast<QCheckBox*>(control))
        box->setChecked(state != 0);
    else if (auto* types = qobject_cast<QComboBox*>(control))
        types->setCurrentIndex(state);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        slider->setValue(state);
}

// A value for parameter number i of the dump: within the control's range,
// unlike the control's present state, and unlike its neighbours', so a
// value that lands on the wrong control shows.
int dumpValue(int i, const Parameter& parameter, QWidget* control) {
    const int current = controlState(control);
    // An unchecked box gets a value from 1 to 100 rather than plain 1, because the read-back
    // counts everything but 0 as checked. A caller that compares states has to turn the value into
    // 0 or 1 first.
    if (qobject_cast<QCheckBox*>(control))
        return current ? 0 : 1 + i % 100;
    // There are nine types, 0 to 8. The step added is between 1 and 8, so the result modulo 9
    // can't come back to the current index: current 4 with i = 5 gives (4 + 1 + 5) % 9 = 1.
    if (qobject_cast<QComboBox*>(control))
        return (current + 1 + i % 8) % 9;
    auto* slider = qobject_cast<QAbstractSlider*>(control);
    const int low = slider->minimum();
    // A MIDI data byte carries seven bits, so a slider that reaches further is tested up to 127
    // only.
    const int high = qMin(slider->maximum(), 127);
    const int span = high - low + 1;
    // Steps of 37 put neighbouring parameters far apart. With a range of 0 to 127, i = 0, 1, 2 and
    // 3 give 11, 48, 85 and 122, and i = 4 wraps round to 31.
    int value = low + (i * 37 + 11) % span;
    // Moves on to the next value and wraps at the top of the range: in 0 to 127, a value of 127
    // that is already showing becomes 0.
    if (value == current)
        value = low + (value - low + 1) % span;
    // A coarse frequency of 0 would lift its fine slider's minimum to 24.
    const bool coarse = parameter.status == 0xBE && (parameter.controller % 62) >= 2 &&
                        (parameter.controller % 62 - 2) % 6 == 2;
    // The modulo 62 makes the test fit both equalisers: controllers 4 and 66 both give 4, and (4 -
    // 2) % 6 = 2 is the place of the coarse frequency within a filter.
    if (coarse && value == 0)
        value = 1;
    return value;
}

} // namespace

class TestDeviceLink : public QObject {
    Q_OBJECT

public:
    QWidget* control(const QString& name) const { return window->findChild<QWidget*>(name); }
    // Runs one of the window's non-public slots, as its timer would.
    void invoke(const char* slot) { QVERIFY(QMetaObject::invokeMethod(window, slot)); }
    QMenu* devicesMenu() const { return window->findChild<QMenu*>("menuMIDI_Out"); }
    // Picks the menu entry with this text, as the user would.
    void pick(const QString& label);
    // Opens the "MIDI Devices" menu from the menu bar and clicks the entry
    // with this text (the window must be shown). beforeClick runs once the
    // menu is open, just before the click.
    void clickEntry(const QString& label, const std::function<void()>& beforeClick = {});
    // Stops the three timers of the link for one test, so that only the path
    // under test can act; the list and action-state timers run again after.
    struct TimersStopped {
        explicit TimersStopped(MainWindow* w) : window(w) { stop(); }
        ~TimersStopped() {
            window->listTimer->start(1000);
            window->actionStateTimer->start(500);
        }
        void stop() {
            window->listTimer->stop();
            window->actionStateTimer->stop();
            window->deviceCheckTimer->stop();
        }
        MainWindow* window;
    };
    // Plugs a device in, lists it and connects to it; waits until its answer
    // to the read request has been applied.
    void connectTo(FakeDevice& device);
    // Waits until every packet sent so far has reached its read callback
    // and every delivered packet has been handled on this thread.
    void settle();

    // Counts and positions refer to the lines since the last clear(). Tests clear it just before
    // the step whose output they examine.
    TraceRecorder* trace = nullptr;
    MainWindow* window = nullptr;
    // Fresh for each test and released in cleanup(), so bare endpoints don't carry over and shift
    // the indexes of the next test.
    std::unique_ptr<Ports> ports;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Port lists and the menu
    void timersRun();
    void menuEntries_data();
    void menuEntries();
    void noneEntryDoesNothing();
    void listTimerComparesKeysAndLabels();
    void inputListChangeRebuildsInputsOnly();
    void inputActionsSitInNoMenu();
    void rebuildsFreeOldEntries();
    void rebuildInsidePickedEntrysHandler_data();
    void rebuildInsidePickedEntrysHandler();
    void otherUnitsQuickReplug_data();
    void otherUnitsQuickReplug();
    void sourcesChangePlaces_data();
    void sourcesChangePlaces();

    // Pairing
    void pairedLabel_data();
    void pairedLabel();
    void pairingScenarios_data();
    void pairingScenarios();

    // Connecting and disconnecting
    void connectRoad();
    void traceLines();
    void pickAgainDisconnects();
    void pickOtherPortSwitches();
    void outputThatFailsToOpen();
    void labelNoLongerListed();
    void markFollowsConnection();
    void connectResetsCurrentPagePreset_data();
    void connectResetsCurrentPagePreset();
    void hiddenInputToggle();

    // Watching the device
    void unplugNoticedAgainAfterReconnect();
    void unplugMidDumpRestoresSending();
    void staleEndpointsCloseAtNextCheck_data();
    void staleEndpointsCloseAtNextCheck();
    void failedSendRunsCheckAtOnce_data();
    void failedSendRunsCheckAtOnce();

    // Read-back state
    void markers_data();
    void markers();
    void readRequestClearsStaleMute();
    void readBackTimesOut();
    void onlyDumpMessagesKeepReadBackAlive();
    void acknowledgementsShowNothing();
    void acknowledgementBoxes_data();
    void acknowledgementBoxes();
    void readBackApplies_data();
    void readBackApplies();
    void filterTypeOutOfRangeIgnored();
    void everyParameterRoundTrip();
    void randomPacketsNeverCrash();

    // Commands
    void commands_data();
    void commands();
    void commandsWithOutputOnly();
};

void TestDeviceLink::initTestCase() {
    // The recorder is created before the window and deleted after it, so it is there for whatever
    // the window logs from construction to destruction.
    trace = new TraceRecorder();
    window = new MainWindow();
    // The timers keep running: their slots are part of the behaviour under
    // test, and each of them is also called directly where a test needs it.
}

void TestDeviceLink::cleanupTestCase() {
    delete window;
    delete trace;
}

void TestDeviceLink::init() {
    ports = std::make_unique<Ports>();
    // Closing a port does not clear the label that the window keeps for it, nor the read-back
    // state, so each piece is reset on its own. A label left over from the last test would make
    // the window take a port for connected.
    window->midiOut->disconnect();
    window->midiIn->disconnect();
    window->currentOutDevice.clear();
    window->currentInDevice.clear();
    // These two are separate states: the flag says that a dump is awaited or running, while
    // sendEnabled is 0 only between a dump's begin and its end. The read-back timer is stopped as
    // well, or a wait begun by the last test could run out in this one.
    window->start_read_flag = false;
    window->sendEnabled = 1;
    window->readBack().stop();
    // checkDevices stops this timer when it finds the device gone, so a test that unplugged one
    // leaves it stopped.
    window->deviceCheckTimer->start(1000);
    // With no port plugged in, both maps become empty and the menu shows "none". The lists are
    // then the known starting point that update_list() compares against.
    window->update_outlist();
    window->update_inlist();
    // Comes last because the steps above may write lines of their own, and tests count from an
    // empty trace.
    trace->clear();
}

void TestDeviceLink::cleanup() {
    // The window lets go of its ports before the endpoints behind them are disposed of.
    window->midiOut->disconnect();
    window->midiIn->disconnect();
    ports.reset();
    // Packets still on their way would otherwise reach the window during the next test and change
    // its read-back state.
    QVERIFY(midistandin::waitUntilDrained(5000));
}

void TestDeviceLink::pick(const QString& label) {
    // The text includes the index, as in "Dev [0]". A failed check in a helper returns from the
    // helper alone: the test is marked as failed, but its remaining lines still run.
    QAction* entry = menuEntry(devicesMenu(), label);
    QVERIFY2(entry, qPrintable("no menu entry " + label));
    entry->trigger();
}

void TestDeviceLink::clickEntry(const QString& label, const std::function<void()>& beforeClick) {
    QMenuBar* bar = window->menuBar();
    QMenu* menu = devicesMenu();
    QVERIFY(bar && menu);
    QVERIFY(bar->isVisible());
    const QRect title = bar->actionGeometry(menu->menuAction());
    QVERIFY(title.isValid());
    QTest::mouseClick(bar, Qt::LeftButton, {}, title.center());
    QTRY_VERIFY(menu->isVisible());
    QAction* entry = menuEntry(menu, label);
    QVERIFY2(entry, qPrintable("no menu entry " + label));
    const QRect place = menu->actionGeometry(entry);
    QVERIFY(place.isValid());
    // Onto the entry first, as the pointer gets there, so the menu has it
    // current when the button comes down.
    QTest::mouseMove(menu, place.center());
    if (beforeClick)
        beforeClick();
    QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
}

void TestDeviceLink::settle() {
    // Handling a packet can cause new ones: a request leads to a dump, and applying the dump could
    // make a handler send. One round waits for deliveries and then runs the events they queued;
    // the next round catches what those events sent.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(midistandin::waitUntilDrained(5000));
        QCoreApplication::processEvents();
    }
}

void TestDeviceLink::connectTo(FakeDevice& device) {
    // Both lists are needed before the pick: the output's index comes from the first, and the
    // input that belongs to it is looked up in the second.
    window->update_outlist();
    window->update_inlist();
    // The trace is not cleared here, because the calling test may still need its lines. Comparing
    // with the earlier count also works for a second connect within one test.
    const int ends = trace->count("duqujieshula");
    pick(device.outputLabel());
    QVERIFY(window->midiOut->connected);
    // The dump's end marker, not the read-back time-out, ends the wait.
    QTRY_VERIFY_WITH_TIMEOUT(trace->count("duqujieshula") > ends,
                             ConfigurationReadBack::kTimeoutMs / 2);
    QVERIFY(!window->start_read_flag);
    // The end marker may be handled while other deliveries are still queued. After this the caller
    // can clear the device's received messages and know that later ones come from its own steps.
    settle();
}

// ---- Port lists and the menu

void TestDeviceLink::timersRun() {
    // The list timer looks for plugged and unplugged ports, the action state timer keeps the
    // menu's check mark in step with the connection, and the device check timer notices an
    // unplugged device. init() has just restarted the last one, the other two run since the window
    // was built.
    QVERIFY(window->listTimer->isActive());
    QCOMPARE(window->listTimer->interval(), 1000);
    QVERIFY(window->actionStateTimer->isActive());
    QCOMPARE(window->actionStateTimer->interval(), 500);
    QVERIFY(window->deviceCheckTimer->isActive());
    QCOMPARE(window->deviceCheckTimer->interval(), 1000);
}

void TestDeviceLink::menuEntries_data() {
    // The position of a name in this list is its port index. The menu column lists the expected
    // entries from top to bottom.
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<bool>("enabled");

    QStringList twelve;
    for (int i = 0; i < 12; ++i)
        twelve << QString("Port %1").arg(i);
    QStringList twelveMenu;
    // The maps are keyed by the index as a string, so the entries sort as text and "10" and "11"
    // come before "2". The single arg() call fills both places of %1, giving for example "Port 10
    // [10]".
    for (int i : {0, 1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9})
        twelveMenu << QString("Port %1 [%1]").arg(i);

    QTest::newRow("two ports") << QStringList{"Port A", "Port B"}
                               << QStringList{"Port A [0]", "Port B [1]"} << true;
    // The synthesiser is hidden from the menu but still takes index 0, so the port after it keeps
    // its real index 1. Counting only the visible entries would open the wrong port.
    QTest::newRow("synthesiser left out") << QStringList{"Microsoft GS Wavetable Synth", "Port A"}
                                          << QStringList{"Port A [1]"} << true;
    // The trailing space makes this a different name, so the port is listed. The expected text has
    // two spaces before the bracket for the same reason.
    QTest::newRow("synthesiser name exact only")
        << QStringList{"Microsoft GS Wavetable Synth "}
        << QStringList{"Microsoft GS Wavetable Synth  [0]"} << true;
    QTest::newRow("no destinations") << QStringList{} << QStringList{"none"} << false;
    QTest::newRow("only the synthesiser")
        << QStringList{"Microsoft GS Wavetable Synth"} << QStringList{"none"} << false;
    // The index is what keeps two ports of one name apart, both in the menu and as keys of the
    // index map.
    QTest::newRow("same name twice")
        << QStringList{"Dev", "Dev"} << QStringList{"Dev [0]", "Dev [1]"} << true;
    QTest::newRow("twelve in key order") << twelve << twelveMenu << true;
}

void TestDeviceLink::menuEntries() {
    QFETCH(QStringList, destinations);
    QFETCH(QStringList, menu);
    QFETCH(bool, enabled);

    for (const QString& name : destinations)
        ports->addDestination(name);
    window->update_outlist();

    QMenu* devices = devicesMenu();
    QCOMPARE(menuTexts(devices), menu);
    const QList<QAction*> actions = devices->actions();
    for (QAction* action : actions) {
        QCOMPARE(action->isEnabled(), enabled);
        // An entry becomes checkable when it is connected, so a freshly built menu has none.
        QVERIFY(!action->isCheckable());
        // The window owns the entries rather than the menu, so clearing the menu takes them out
        // without deleting them. Whoever rebuilds the list has to delete the old ones.
        QCOMPARE(action->parent(), window);
    }
    // Every port, the synthesiser included, is in the maps under its own index.
    QCOMPARE(window->outDevices.size(), destinations.size());
    QCOMPARE(window->outDeviceIndex.size(), destinations.size());
    for (int i = 0; i < destinations.size(); ++i) {
        const QString label = QString("%1 [%2]").arg(destinations[i]).arg(i);
        QCOMPARE(window->outDevices.value(QString::number(i)), label);
        // The default of -1 tells a label that is absent from one that has index 0.
        QCOMPARE(window->outDeviceIndex.value(label, -1), i);
        QVERIFY(window->outDeviceNames.contains(label));
    }
}

void TestDeviceLink::noneEntryDoesNothing() {
    window->update_outlist();
    QAction* none = menuEntry(devicesMenu(), "none");
    QVERIFY(none);
    QVERIFY(!none->isEnabled());
    ModalAnswerer answerer; // no box may appear
    // Triggering a disabled action emits no signal, so no handler runs.
    none->trigger();
    QVERIFY(!window->midiOut->connected);
    QVERIFY(answerer.records().isEmpty());
    // Clearing the menu keeps the entry alive as a child of the window.
    window->update_outlist();
    // No events are processed between the rebuild and this line, so a deletion that waits for the
    // event loop can't have happened yet and the old pointer may still be read.
    QCOMPARE(none->parent(), window);
}

// The list timer rebuilds the menu when the keys change or when a key now
// names another port; a scan that lists the same ports leaves it alone.
void TestDeviceLink::listTimerComparesKeysAndLabels() {
    const MIDIEndpointRef a = ports->addDestination("Port A");
    window->update_list();
    QCOMPARE(menuTexts(devicesMenu()), QStringList{"Port A [0]"});

    // The same ports again: no change, the entries stay as they are.
    const QList<QAction*> first = devicesMenu()->actions();
    trace->clear();
    window->update_list();
    QCOMPARE(devicesMenu()->actions(), first);
    QCOMPARE(trace->count("MIDI lists updated"), 0);

    // Unplugged and plugged in again under the same name and index: the same
    // labels, no change either.
    ports->remove(a);
    const MIDIEndpointRef again = ports->addDestination("Port A");
    window->update_list();
    QCOMPARE(devicesMenu()->actions(), first);
    QCOMPARE(trace->count("MIDI lists updated"), 0);

    // A new name under the same index is a change of its label.
    ports->rename(again, "Renamed");
    window->update_list();
    QCOMPARE(menuTexts(devicesMenu()), QStringList{"Renamed [0]"});
    QCOMPARE(trace->count("MIDI lists updated"), 1);

    // Unplugged and another plugged in at the same index: the same keys,
    // another label.
    ports->remove(again);
    ports->addDestination("Port B");
    window->update_list();
    QCOMPARE(menuTexts(devicesMenu()), QStringList{"Port B [0]"});
    QCOMPARE(trace->count("MIDI lists updated"), 2);

    // A second port is a change of keys.
    ports->addDestination("Port C");
    window->update_list();
    QCOMPARE(menuTexts(devicesMenu()), (QStringList{"Port B [0]", "Port C [1]"}));
    QCOMPARE(trace->count("MIDI lists updated"), 3);
}

void TestDeviceLink::inputListChangeRebuildsInputsOnly() {
    ports->addDestination("Port A");
    window->update_list();
    const QList<QAction*> before = devicesMenu()->actions();

    ports->addSource("Input A");
    trace->clear();
    window->update_list();
    // Compares the action pointers. A rebuilt menu would show the same text but hold new actions,
    // so comparing texts could not tell the two cases apart.
    QCOMPARE(devicesMenu()->actions(), before); // the menu was not rebuilt
    QCOMPARE(window->inDeviceIndex.value("Input A [0]", -1), 0);
    QCOMPARE(window->inDevices.value("0"), QString("Input A [0]"));
    QCOMPARE(trace->count("MIDI lists updated"), 1);
    // Rebuilding the outputs writes one such line per port, so a count of 0 confirms that only the
    // input half ran.
    QCOMPARE(trace->count("device \"Port A [0]\""), 0);
}

void TestDeviceLink::inputActionsSitInNoMenu() {
    ports->addSource("Input A");
    window->update_inlist();
    QAction* hidden = nullptr;
    const QList<QAction*> actions = window->findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->text() == "Input A [0]")
            hidden = action;
    QVERIFY(hidden);
    // The action exists as a child of the window but is attached to no menu or other widget, so
    // nothing on screen shows it.
    QVERIFY(hidden->associatedObjects().isEmpty());
    QVERIFY(!menuTexts(devicesMenu()).contains("Input A [0]"));
}

// Plugging and unplugging rebuilds both lists again and again; the entries
// of earlier scans do not pile up in the window.
void TestDeviceLink::rebuildsFreeOldEntries() {
    auto actionCount = [this] {
        // Old entries are deleted through the event loop. Deferred deletions have to be asked for
        // by name here, otherwise the count would still include actions that are about to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChildren<QAction*>().size();
    };
    Device device("Dev", "Dev");
    window->update_list();
    // The baseline holds the output's menu entry and the hidden input action of one plugged
    // device, together with the window's own actions. The later counts are taken with the same
    // device plugged in.
    const qsizetype before = actionCount();
    // One action left behind per rebuild would add up to a hundred or more over these rounds.
    for (int round = 0; round < 100; ++round) {
        device.unplug();
        window->update_list();
        QCOMPARE(menuTexts(devicesMenu()), QStringList{"none"});
        QVERIFY(device.plug());
        window->update_list();
        QCOMPARE(menuTexts(devicesMenu()), QStringList{"Dev [0]"});
    }
    QCOMPARE(actionCount(), before);

    // The entries of the last scan still work, the hidden input action too.
    ModalAnswerer answerer; // no box may appear
    QAction* hidden = nullptr;
    const QList<QAction*> actions = window->findChildren<QAction*>();
    // The output entry and the input action both read "Dev [0]". Being attached to no widget is
    // what tells the input action apart.
    for (QAction* action : actions)
        if (action->text() == "Dev [0]" && action->associatedObjects().isEmpty())
            hidden = action;
    QVERIFY(hidden);
    hidden->trigger();
    QVERIFY(window->midiIn->connected);
    QCOMPARE(window->currentInDevice, QString("Dev [0]"));
    // The output test below starts with the input closed, as it would be before an ordinary
    // connect.
    window->midiIn->disconnect();

    // A rebuild inside the picked entry's own handler (during the read
    // command's pause) drops that entry while it is still being triggered.
    QPointer<QAction> picked = menuEntry(devicesMenu(), "Dev [0]");
    QVERIFY(picked);
    // A zero timer fires as soon as events are next processed. Here that happens while the handler
    // of the trigger below is still running.
    QTimer::singleShot(0, window, [this] { window->update_outlist(); });
    picked->trigger();
    QVERIFY(window->midiOut->connected);
    // The trace was last cleared in init() and opening the input alone reads nothing, so a first
    // end marker can only come from this pick.
    QTRY_VERIFY_WITH_TIMEOUT(trace->count("duqujieshula") > 0,
                             ConfigurationReadBack::kTimeoutMs / 2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(picked.isNull());
    QCOMPARE(actionCount(), before);
    QVERIFY(answerer.records().isEmpty());
}

// A rebuild that runs while a picked entry's handler is still on the stack
// (inside the read command's pause, or while the handler's own error box is
// open) must leave that entry alive: the menu bar emits triggered() with it
// once the handler has returned. The entry goes afterwards.
void TestDeviceLink::rebuildInsidePickedEntrysHandler_data() {
    QTest::addColumn<bool>("inErrorBox");
    QTest::newRow("read command pause") << false;
    QTest::newRow("connection error box") << true;
}

void TestDeviceLink::rebuildInsidePickedEntrysHandler() {
    QFETCH(bool, inErrorBox);
    TimersStopped timers(window);
    // With no source at all the input does not open, and the handler shows
    // its "MIDI Connection Error" box.
    std::unique_ptr<Device> device;
    if (inErrorBox)
        ports->addDestination("Dev");
    else
        device = std::make_unique<Device>("Dev", "Dev");
    window->update_outlist();
    window->update_inlist();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qsizetype before = window->findChildren<QAction*>().size();

    window->show();
    const auto hide = qScopeGuard([this] { window->hide(); });
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QPointer<QAction> picked = menuEntry(devicesMenu(), "Dev [0]");
    QVERIFY(picked);
    bool emitted = false;
    bool aliveWhenEmitted = false;
    bool rebuilt = false;
    bool rebuiltBeforeEmitted = false;
    const QMetaObject::Connection watch =
        connect(window->menuBar(), &QMenuBar::triggered, this, [&](QAction* action) {
            emitted = true;
            // The pointer is only compared: under a fault it would be freed.
            aliveWhenEmitted = !picked.isNull() && action == picked.data();
            if (aliveWhenEmitted)
                QCOMPARE(action->text(), QString("Dev [0]"));
        });
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });
    // Another port appears: the list timer's rebuild drops every entry.
    auto rebuild = [&] {
        ports->addDestination("Other");
        window->update_list();
        rebuilt = true;
        rebuiltBeforeEmitted = !emitted;
    };

    ModalAnswerer answerer;
    if (inErrorBox) {
        answerer.answerWith([&](QWidget* box) {
            rebuild();
            // The user answers a while later: the event loop of the box runs
            // on in between.
            QTimer::singleShot(50, box, [box] {
                qobject_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
            });
        });
        clickEntry("Dev [0]");
    } else {
        // Fires at the first event processing after the click: in the pause
        // of the read command's send.
        clickEntry("Dev [0]", [&] { QTimer::singleShot(0, window, rebuild); });
    }
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(rebuilt);
    QVERIFY(rebuiltBeforeEmitted);
    QVERIFY(emitted);
    QVERIFY(aliveWhenEmitted);
    QCOMPARE(menuTexts(devicesMenu()), (QStringList{"Dev [0]", "Other [1]"}));
    QVERIFY(window->midiOut->connected);
    QCOMPARE(window->currentOutDevice, QString("Dev [0]"));
    QCOMPARE(answerer.failures(), QStringList{});
    if (inErrorBox) {
        QCOMPARE(answerer.records().size(), 1);
        QCOMPARE(answerer.records().first().text,
                 QString("Failed to connect MIDI In device: Dev [-1]"));
        QVERIFY(!window->midiIn->connected);
    } else {
        QVERIFY(answerer.records().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(trace->count("duqujieshula") > 0,
                                 ConfigurationReadBack::kTimeoutMs / 2);
        QCOMPARE(device->readRequestCount(), 1);
    }

    // Held only while its handler ran: the entry goes, and the entries of
    // the scans do not pile up (one more port, one more entry).
    QTRY_VERIFY(picked.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window->findChildren<QAction*>().size(), before + 1);
    QVERIFY(window->runningEntries.isEmpty());
    QVERIFY(window->heldEntries.isEmpty());
}

// Units A [0] and B [1], the panel on B. A is unplugged and back within the
// second, so the lists now hold B at index 0 and A at 1: the same keys with
// other labels. The device check closes B; the menu must then offer the
// units as they are, and no pick may open A under B's name.
void TestDeviceLink::otherUnitsQuickReplug_data() {
    QTest::addColumn<bool>("listTimerFirst");
    QTest::newRow("pick before the list timer") << false;
    QTest::newRow("list timer first") << true;
}

void TestDeviceLink::otherUnitsQuickReplug() {
    QFETCH(bool, listTimerFirst);
    Device a("A", "A");
    Device b("B", "B");
    connectTo(b);
    QCOMPARE(window->currentOutDevice, QString("B [1]"));
    QCOMPARE(window->midiIn->handles->endpointRef, b.source());
    TimersStopped timers(window);

    a.unplug();
    QVERIFY(a.plug());
    QCOMPARE(b.outputLabel(), QString("B [0]"));
    QCOMPARE(a.outputLabel(), QString("A [1]"));
    invoke("checkDevices");
    QVERIFY(!window->midiOut->connected);
    QVERIFY(window->currentOutDevice.isEmpty());
    QCOMPARE(menuTexts(devicesMenu()), (QStringList{"A [0]", "B [1]"}));

    // Values that tell the two units' dumps apart on the panel.
    auto* threshold = qobject_cast<QAbstractSlider*>(control("verticalSlider_line2_1_1"));
    QVERIFY(threshold);
    const int low = threshold->minimum();
    const int bValue = threshold->value() == low + 1 ? low + 2 : low + 1;
    const int aValue = bValue + 1;
    b.setParameter(0xBF, 1, bValue);
    a.setParameter(0xBF, 1, aValue);
    a.clearReceived();
    b.clearReceived();

    ModalAnswerer answerer; // no box may appear
    trace->clear();
    if (listTimerFirst) {
        window->update_list();
        QCOMPARE(trace->count("MIDI lists updated"), 1);
    } else {
        // The menu still shows the last scan: its entry B [1] now names the
        // index that A holds.
        pick("B [1]");
        settle();
        QVERIFY(!window->midiOut->connected);
        QVERIFY(trace->contains("MIDI Out device not found: \"B [1]\""));
        QCOMPARE(a.messageCount(), 0);
    }
    QCOMPARE(menuTexts(devicesMenu()), (QStringList{"B [0]", "A [1]"}));
    QCOMPARE(window->outDeviceIndex.value("B [0]", -1), 0);
    QCOMPARE(window->outDeviceIndex.value("A [1]", -1), 1);

    // B's entry opens B: it gets the read request, its dump fills the panel,
    // and a control's move reaches B.
    const int ends = trace->count("duqujieshula");
    pick("B [0]");
    QVERIFY(window->midiOut->connected);
    QCOMPARE(window->currentOutDevice, QString("B [0]"));
    QCOMPARE(window->midiOut->handles->endpointRef, b.destination());
    QCOMPARE(window->midiIn->handles->endpointRef, b.source());
    QTRY_VERIFY_WITH_TIMEOUT(trace->count("duqujieshula") > ends,
                             ConfigurationReadBack::kTimeoutMs / 2);
    settle();
    QCOMPARE(b.readRequestCount(), 2);
    QCOMPARE(threshold->value(), bValue);
    b.clearReceived();
    threshold->setValue(low + 5);
    settle();
    QCOMPARE(b.messages(), QList<QByteArray>{bytes({0xBF, 1, low + 5})});
    QCOMPARE(a.messageCount(), 0);
    QCOMPARE(a.readRequestCount(), 0);
    QVERIFY(answerer.records().isEmpty());
}

// The sources change places under the same keys (a unit replugged within
// the second): the pairing must decide on the input labels as they are now,
// not on those of the last scan, or a pick opens no input for the unit that
// has one at its index, or opens another unit's source.
void TestDeviceLink::sourcesChangePlaces_data() {
    QTest::addColumn<bool>("ownSource");
    QTest::addColumn<bool>("listTimerFirst");
    // Units A and B, each naming its ports MIDIOUT and MIDIIN; A replugged.
    QTest::newRow("own source, pick before the list timer") << true << false;
    QTest::newRow("own source, list timer first") << true << true;
    // Destinations P [0], Dev MIDIOUT [1]; sources Q [0], Dev MIDIIN [1]
    // become Dev MIDIIN [0], Q [1]: the paired label is listed now.
    QTest::newRow("other unit's source, pick before the list timer") << false << false;
    QTest::newRow("other unit's source, list timer first") << false << true;
}

void TestDeviceLink::sourcesChangePlaces() {
    QFETCH(bool, ownSource);
    QFETCH(bool, listTimerFirst);
    TimersStopped timers(window);
    std::unique_ptr<Device> a;
    std::unique_ptr<Device> b;
    MIDIEndpointRef q = 0;
    if (ownSource) {
        a = std::make_unique<Device>("A MIDIOUT", "A MIDIIN");
        b = std::make_unique<Device>("B MIDIOUT", "B MIDIIN");
    } else {
        ports->addDestination("P");
        ports->addDestination("Dev MIDIOUT");
        q = ports->addSource("Q");
        ports->addSource("Dev MIDIIN");
    }
    window->update_outlist();
    window->update_inlist();

    if (ownSource) {
        a->unplug();
        QVERIFY(a->plug());
        QCOMPARE(a->outputLabel(), QString("A MIDIOUT [1]"));
        QCOMPARE(a->inputLabel(), QString("A MIDIIN [1]"));
    } else {
        ports->remove(q);
        q = ports->addSource("Q");
    }
    const QMap<QString, QString> sources = QMidiIn::devices();
    QMap<QString, int> labelsNow;
    for (auto it = sources.constBegin(); it != sources.constEnd(); ++it)
        labelsNow.insert(it.value() + " [" + it.key() + "]", it.key().toInt());

    ModalAnswerer answerer; // no box may appear
    trace->clear();
    if (listTimerFirst) {
        window->update_list();
        QCOMPARE(trace->count("MIDI lists updated"), 1);
        QCOMPARE(window->inDeviceIndex, labelsNow);
    } else if (ownSource) {
        // The menu's entry of the last scan names the index B holds now; the
        // pick shows the outputs as they are.
        pick("A MIDIOUT [0]");
        QVERIFY(!window->midiOut->connected);
    }

    const QString picked = ownSource ? "A MIDIOUT [1]" : "Dev MIDIOUT [1]";
    pick(picked);
    QVERIFY(window->midiOut->connected);
    QCOMPARE(window->currentOutDevice, picked);
    if (ownSource) {
        // "A MIDIIN [0]" is no input label now: A's source at A's index.
        QVERIFY(window->midiIn->connected);
        QCOMPARE(window->midiIn->handles->endpointRef, a->source());
        QTRY_VERIFY_WITH_TIMEOUT(trace->count("duqujieshula") > 0,
                                 ConfigurationReadBack::kTimeoutMs / 2);
        settle();
        QCOMPARE(a->readRequestCount(), 1);
        QCOMPARE(b->readRequestCount(), 0);
    } else {
        // "Dev MIDIIN [0]" is an input label now: Q's source at index 1 is
        // not opened.
        QVERIFY(!window->midiIn->connected);
        QVERIFY(trace->contains("Corresponding MIDI In device not found: \"Dev MIDIIN [0]\""));
        QVERIFY(!window->start_read_flag);
    }
    QVERIFY(answerer.records().isEmpty());
}

// ---- Pairing

void TestDeviceLink::pairedLabel_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("input");

    // Shows both rules at once: MIDIOUT in the name becomes MIDIIN, and the number in the brackets
    // goes down by one.
    QTest::newRow("device naming its ports") << "X MIDIOUT [1]"
                                             << "X MIDIIN [0]";
    // The number is not held at 0, so the result is a label that no real port has. Connecting then
    // finds the input by the output's index instead.
    QTest::newRow("index 0") << "Port A [0]"
                             << "Port A [-1]";
    QTest::newRow("every MIDIOUT") << "A MIDIOUT B MIDIOUT [3]"
                                   << "A MIDIIN B MIDIIN [2]";
    QTest::newRow("case kept") << "X midiout [1]"
                               << "X midiout [0]";
    // Only the last pair of brackets is taken as the index; an earlier pair is part of the port's
    // own name.
    QTest::newRow("last brackets") << "Port [5] [7]"
                                   << "Port [5] [6]";
    QTest::newRow("no number") << "Port [x]"
                               << "Port [x]";
    QTest::newRow("brackets reversed") << "Port ]2["
                                       << "Port ]2[";
    QTest::newRow("no brackets") << "Dev MIDIOUT"
                                 << "Dev MIDIIN";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("largest int") << "P [2147483647]"
                                 << "P [2147483646]";
    // One less than the smallest int is -2147483649, so the subtraction has to be done in a wider
    // type than a 32-bit int.
    QTest::newRow("smallest int") << "P [-2147483648]"
                                  << "P [-2147483649]";
    // This number is one too large for an int and can't be read as an index, so the label is
    // returned as it is.
    QTest::newRow("beyond int") << "P [2147483648]"
                                << "P [2147483648]";
    QTest::newRow("far beyond int") << "P [99999999999999999999]"
                                    << "P [99999999999999999999]";
    QTest::newRow("empty brackets") << "P []"
                                    << "P []";
}

void TestDeviceLink::pairedLabel() {
    QFETCH(QString, output);
    QFETCH(QString, input);
    QCOMPARE(window->getCorrespondingInDevice(output), input);
}

void TestDeviceLink::pairingScenarios_data() {
    QTest::addColumn<int>("scenario");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<bool>("inputOpened");
    QTest::addColumn<QString>("pairedLabel");
    // Empty when no message box may appear, otherwise the full text of the one box expected.
    QTest::addColumn<QString>("warning");

    // Destination 0 Dev, source 0 Dev.
    QTest::newRow("usual device") << 0 << "Dev [0]" << true << "Dev [-1]"
                                  << "";
    // Destinations 0 Other, 1 Dev; sources 0 Other, 1 Dev.
    QTest::newRow("second device") << 1 << "Dev [1]" << true << "Dev [0]"
                                   << "";
    // Destinations 0 Other, 1 Dev MIDIOUT; source 0 Dev MIDIIN.
    QTest::newRow("paired label listed") << 2 << "Dev MIDIOUT [1]" << false << "Dev MIDIIN [0]"
                                         << "";
    // Destination 0 Dev and no source at all.
    QTest::newRow("no sources") << 3 << "Dev [0]" << false << "Dev [-1]"
                                << "Failed to connect MIDI In device: Dev [-1]";
}

void TestDeviceLink::pairingScenarios() {
    QFETCH(int, scenario);
    QFETCH(QString, pick);
    QFETCH(bool, inputOpened);
    QFETCH(QString, pairedLabel);
    QFETCH(QString, warning);

    std::unique_ptr<FakeDevice> other;
    std::unique_ptr<FakeDevice> device;
    switch (scenario) {
    case 0:
        device = std::make_unique<Device>("Dev", "Dev");
        break;
    case 1:
        other = std::make_unique<Device>("Other", "Other");
        device = std::make_unique<Device>("Dev", "Dev");
        break;
    case 2:
        device = std::make_unique<Device>("Dev MIDIOUT", "Dev MIDIIN");
        // The destination goes to index 1 and the source to index 0, so taking one from 1 gives
        // exactly the label of the listed source.
        QVERIFY(device->plugAt(1, 0));
        break;
    default:
        // A bare destination has no device object behind it, so the device pointer stays empty and
        // the checks below that need a receiver are skipped.
        ports->addDestination("Dev");
        break;
    }
    window->update_outlist();
    window->update_inlist();

    ModalAnswerer answerer;
    // The box is modal and blocks inside the pick, so its answer must be queued beforehand.
    if (!warning.isEmpty())
        answerer.answer(QMessageBox::Ok);
    trace->clear();
    // The local variable fetched from the data table hides the member function of the same name,
    // hence the explicit this.
    this->pick(pick);

    QVERIFY(window->midiOut->connected); // the output stays usable in every case
    QCOMPARE(window->currentOutDevice, pick);
    QCOMPARE(window->midiIn->connected, inputOpened);
    QCOMPARE(trace->contains("inDeviceName " + quoted(pairedLabel)), true);
    if (inputOpened) {
        QCOMPARE(window->currentInDevice, pairedLabel);
        // The source at the output's own index, which is the device's.
        QCOMPARE(window->midiIn->handles->endpointRef, device->source());
        // The dump's end marker, sooner than the read-back time-out that
        // clears the flag as well.
        QTRY_COMPARE_WITH_TIMEOUT(trace->count("duqujieshula"), 1,
                                  ConfigurationReadBack::kTimeoutMs / 2);
        QVERIFY(!window->start_read_flag);
        QCOMPARE(device->readRequestCount(), 1);
    } else {
        // Without an open input no answer could arrive, so no request goes out and no read-back is
        // started.
        QVERIFY(!window->start_read_flag);
        QCOMPARE(window->sendEnabled, 1);
        if (device) {
            settle();
            QCOMPARE(device->readRequestCount(), 0);
            QVERIFY(
                trace->contains("Corresponding MIDI In device not found: " + quoted(pairedLabel)));
        }
    }
    QCOMPARE(answerer.failures(), QStringList{});
    if (warning.isEmpty()) {
        QVERIFY(answerer.records().isEmpty());
    } else {
        QCOMPARE(answerer.records().size(), 1);
        const ModalAnswerer::Record box = answerer.records().first();
        QCOMPARE(box.title, QString("MIDI Connection Error"));
        QCOMPARE(box.text, warning);
        QCOMPARE(box.parent.data(), window);
        QCOMPARE(box.icon, QMessageBox::Warning);
    }
}

// ---- Connecting and disconnecting

void TestDeviceLink::connectRoad() {
    Device device("Dev", "Dev");
    window->update_outlist();
    window->update_inlist();
    ModalAnswerer answerer; // no box may appear
    trace->clear();
    pick("Dev [0]");
    QTRY_VERIFY(!window->start_read_flag);
    settle();

    // The three positions in the trace show the order of a connect: the output opens, the paired
    // label is worked out, then the input opens. A position below 0 means that the line is absent.
    const int connected = trace->indexOf("Successfully connected MIDI Out device: \"Dev [0]\"");
    const int paired = trace->indexOf("inDeviceName \"Dev [-1]\"");
    const int opened =
        trace->indexOf("Automatically connected corresponding MIDI In device: \"Dev [-1]\"");
    QVERIFY(connected >= 0);
    QVERIFY(paired > connected);
    QVERIFY(opened > paired);
    // The flag waited for above is also cleared when the read-back times out, and that would still
    // fall within QTRY_VERIFY's default of five seconds. The end marker's line shows that the dump
    // itself finished.
    QCOMPARE(trace->count("duqujieshula"), 1);

    // Exactly the read request went out, and the dump was applied without
    // anything sent back.
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})});
    QCOMPARE(window->sendEnabled, 1);
    QVERIFY(window->deviceCheckTimer->isActive());

    // One entry, the connected one, is checkable and checked.
    const QList<QAction*> actions = devicesMenu()->actions();
    QCOMPARE(actions.size(), 1);
    QVERIFY(actions.first()->isCheckable());
    QVERIFY(actions.first()->isChecked());
    QVERIFY(answerer.records().isEmpty());
}

// The diagnostics as Qt's debug stream writes them: literals bare, strings
// quoted, the received bytes as upper-case hexadecimal strings.
void TestDeviceLink::traceLines() {
    Device device("Dev", "Dev");
    trace->clear();
    window->update_outlist();
    window->update_inlist();
    // One line comes from the output list and one from the input list. Comparing the whole trace
    // also shows that the rebuilds log nothing else for a single device.
    QCOMPARE(trace->lines(), (QStringList{"device \"Dev [0]\"", "\"0\" ::::  \"Dev\""}));

    ModalAnswerer answerer; // no box may appear
    pick("Dev [0]");
    QTRY_VERIFY(!window->start_read_flag);
    settle();
    for (const char* line : {"deviceName11 :: \"Dev [0]\"",
                             "deviceName11action->text() :: \"Dev [0]\" true", "deviceName11bingo"})
        QVERIFY2(trace->contains(line), line);

    trace->clear();
    // Three messages in one packet: a dump begins, equaliser controller 10 is set to 127, and the
    // dump ends. The numbers are logged without leading zeros, so 0x0A appears as "A" and 0x00 as
    // "0".
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00, 0xBE, 0x0A, 0x7F, 0xBF, 0x7E, 0x01}));
    QCOMPARE(trace->lines().mid(0, 4), (QStringList{"controller:  \"BF\"", "value:  \"7E\"",
                                                    "data:  \"0\"", "start_read_flag: true"}));
    QCOMPARE(trace->lines().mid(4, 3),
             (QStringList{"controller:  \"BE\"", "value:  \"A\"", "data:  \"7F\""}));
    // Applying the value may log lines of its own before this one, so its presence is checked
    // rather than its position.
    QVERIFY(trace->lines().contains("start_read_flag: false"));
    QVERIFY(answerer.records().isEmpty());
}

void TestDeviceLink::pickAgainDisconnects() {
    Device device("Dev", "Dev");
    connectTo(device);
    device.clearReceived();

    ModalAnswerer answerer;
    // The confirmation box blocks inside the pick below, so its answer is prepared first.
    answerer.answer(QMessageBox::Ok);
    trace->clear();
    pick("Dev [0]");

    QVERIFY(!window->midiOut->connected);
    QVERIFY(trace->contains("Disconnected MIDI Out device: \"Dev [0]\""));
    QCOMPARE(answerer.failures(), QStringList{});
    QCOMPARE(answerer.records().size(), 1);
    const ModalAnswerer::Record box = answerer.records().first();
    QCOMPARE(box.title, QString("MIDI Disconnected"));
    QCOMPARE(box.text, QString("The MIDI connection has been disconnected."));
    QVERIFY(!box.hadParent);
    QCOMPARE(box.icon, QMessageBox::Information);

    QAction* entry = menuEntry(devicesMenu(), "Dev [0]");
    // Disconnecting this way does not rebuild the menu: the entry stays checkable and only loses
    // its check mark.
    QVERIFY(entry->isCheckable());
    QVERIFY(!entry->isChecked());
    // The usual device's paired label is no input label: the input stays open.
    QVERIFY(window->midiIn->connected);
    QCOMPARE(window->currentOutDevice, QString("Dev [0]"));
    settle();
    QVERIFY(device.messages().isEmpty());

    // Picking it once more connects again and reads the configuration.
    pick("Dev [0]");
    QVERIFY(window->midiOut->connected);
    // clearReceived() empties the list of messages but not the request count, so the first connect
    // and this one add up to 2.
    QTRY_COMPARE(device.readRequestCount(), 2);
}

void TestDeviceLink::pickOtherPortSwitches() {
    // The order of construction fixes the indexes: First is 0 and Second is 1, for destinations
    // and sources alike.
    Device first("First", "First");
    Device second("Second", "Second");
    connectTo(first);

    ModalAnswerer answerer; // no box may appear
    pick("Second [1]");
    QVERIFY(window->midiOut->connected);
    QCOMPARE(window->currentOutDevice, QString("Second [1]"));
    QCOMPARE(window->outPortIndex, 1);
    // What is stored is the paired label, with the index 1 lowered to 0, although the source at
    // index 0 is called First. Code that needs the real source has to go by the index or the
    // endpoint, not by this text.
    QCOMPARE(window->currentInDevice, QString("Second [0]"));
    QTRY_VERIFY(!window->start_read_flag);
    QCOMPARE(second.readRequestCount(), 1);
    QCOMPARE(first.readRequestCount(), 1);

    QAction* firstEntry = menuEntry(devicesMenu(), "First [0]");
    QAction* secondEntry = menuEntry(devicesMenu(), "Second [1]");
    // After a switch the old entry is no longer checkable at all, unlike the entry of a port that
    // was disconnected by picking it again.
    QVERIFY(!firstEntry->isCheckable());
    QVERIFY(secondEntry->isCheckable());
    QVERIFY(secondEntry->isChecked());
    QVERIFY(answerer.records().isEmpty());
}

void TestDeviceLink::outputThatFailsToOpen() {
    const MIDIEndpointRef dev = ports->addDestination("Dev");
    window->update_outlist();
    // The menu and the maps still list "Dev [0]", so the pick finds an index to open and the
    // failure happens in the opening itself.
    ports->remove(dev); // gone before the menu was rebuilt

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    pick("Dev [0]");
    QVERIFY(!window->midiOut->connected);
    // The current label is set once the port is open, so a failed attempt leaves none behind.
    QVERIFY(window->currentOutDevice.isEmpty());
    QCOMPARE(answerer.failures(), QStringList{});
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(answerer.records().first().title, QString("MIDI Connection Error"));
    QCOMPARE(answerer.records().first().text,
             QString("Failed to connect MIDI Out device: Dev [0]"));
    QCOMPARE(answerer.records().first().parent.data(), window);
}

void TestDeviceLink::labelNoLongerListed() {
    ModalAnswerer answerer; // no box may appear
    // The menu can't offer such a label, so the handler is called directly. An unknown label is
    // only logged, while a listed port that won't open brings up a box.
    window->handleMidiOutDevice("Gone [3]");
    QVERIFY(!window->midiOut->connected);
    QVERIFY(trace->contains("MIDI Out device not found: \"Gone [3]\""));
    QVERIFY(answerer.records().isEmpty());
}

void TestDeviceLink::markFollowsConnection() {
    Device device("Dev", "Dev");
    connectTo(device);
    QAction* entry = menuEntry(devicesMenu(), "Dev [0]");
    invoke("checkActionState11");
    QVERIFY(entry->isChecked());
    // Closes the port behind the window's back. The entry keeps its mark until the next run of the
    // action state check.
    window->midiOut->disconnect();
    invoke("checkActionState11");
    QVERIFY(entry->isCheckable());
    QVERIFY(!entry->isChecked());
    QVERIFY(!window->shouldActionBeChecked(entry));

    // A rebuilt menu's entry is plain until the next connect marks it.
    window->midiOut->connect(0);
    window->update_outlist();
    QAction* rebuilt = menuEntry(devicesMenu(), "Dev [0]");
    QVERIFY(rebuilt != entry);
    invoke("checkActionState11");
    QVERIFY(!rebuilt->isCheckable());
    QVERIFY(!rebuilt->isChecked());
}

void TestDeviceLink::connectResetsCurrentPagePreset_data() {
    QTest::addColumn<int>("page");
    // Page 1 goes with the preset box named line and page 2 with the one named line2.
    QTest::newRow("LINE IN") << 1;
    QTest::newRow("MIC IN") << 2;
}

// A connect puts the current page's preset box back on its first entry and
// leaves the other page's box alone.
void TestDeviceLink::connectResetsCurrentPagePreset() {
    QFETCH(int, page);
    auto* line = window->findChild<QComboBox*>("preset_comboBox_line");
    auto* mic = window->findChild<QComboBox*>("preset_comboBox_line2");
    QVERIFY(line && mic);
    QComboBox* own = page == 1 ? line : mic;
    QComboBox* other = page == 1 ? mic : line;
    // Entries that name no stored preset; picked without loading anything.
    const int lineCount = line->count();
    const int micCount = mic->count();
    for (QComboBox* box : {line, mic}) {
        // Without the blocker, adding and choosing entries would run the window's preset handler.
        const QSignalBlocker blocker(box);
        box->addItem("No such preset A");
        box->addItem("No such preset B");
        // Two entries were just added, so the last index is at least 1 and a return to 0 can be
        // seen.
        box->setCurrentIndex(box->count() - 1);
    }
    const int otherIndex = other->currentIndex();
    window->currentPage = page;

    Device device("Dev", "Dev");
    {
        ModalAnswerer answerer; // no box may appear
        connectTo(device);
        QVERIFY(answerer.records().isEmpty());
    }
    QCOMPARE(own->currentIndex(), 0);
    QCOMPARE(other->currentIndex(), otherIndex);

    window->currentPage = 1;
    for (QComboBox* box : {line, mic}) {
        const QSignalBlocker blocker(box);
        const int keep = box == line ? lineCount : micCount;
        // Removes from the end, where the test entries were added, until the original count is
        // reached.
        while (box->count() > keep)
            box->removeItem(box->count() - 1);
        box->setCurrentIndex(0);
    }
}

void TestDeviceLink::hiddenInputToggle() {
    ports->addSource("Other In");
    // The second source gives this input index 1, so the test would notice if index 0 were used
    // regardless of the label.
    ports->addSource("In A");
    window->update_inlist();
    ModalAnswerer answerer; // no box may appear
    // With false as its second argument this call works on the input side and leaves the output
    // alone.
    window->connectMidiDevice("In A [1]", false);
    QVERIFY(window->midiIn->connected);
    QCOMPARE(window->currentInDevice, QString("In A [1]"));
    QVERIFY(trace->contains("Successfully connected MIDI In device: \"In A [1]\""));
    // Handling the label of the open input closes it, so the same action serves for opening and
    // closing.
    window->handleMidiInDevice("In A [1]");
    QVERIFY(!window->midiIn->connected);
    QVERIFY(trace->contains("Disconnected MIDI In device: \"In A [1]\""));
    window->handleMidiInDevice("In B [2]");
    QVERIFY(trace->contains("MIDI In device not found: \"In B [2]\""));
    QVERIFY(!window->midiIn->connected);
    QVERIFY(answerer.records().isEmpty());
}

// ---- Watching the device

void TestDeviceLink::unplugNoticedAgainAfterReconnect() {
    Device device("Dev", "Dev");
    ModalAnswerer answerer; // no box may appear
    // The check stops its own timer when it finds the device gone. The second round shows that a
    // new connect starts the timer again, since without it a second unplug would go unnoticed.
    for (int round = 0; round < 2; ++round) {
        connectTo(device);
        QVERIFY(window->deviceCheckTimer->isActive());
        invoke("checkDevices"); // still there: nothing happens
        QVERIFY(window->midiOut->connected);

        device.unplug();
        invoke("checkDevices");
        QVERIFY(!window->midiOut->connected);
        QVERIFY(!window->midiIn->connected);
        QVERIFY(window->currentOutDevice.isEmpty());
        QVERIFY(!window->deviceCheckTimer->isActive());
        QVERIFY(trace->contains("MIDI Out device disconnected."));
        QVERIFY(trace->contains("All devices disconnected, stopping device check timer."));
        invoke("checkActionState11");
        // The list has not been refreshed since the unplug, so the entry of the absent device is
        // still in the menu and must have lost its mark.
        QAction* entry = menuEntry(devicesMenu(), "Dev [0]");
        QVERIFY(entry && !entry->isChecked());

        // Otherwise the lines of the first round would satisfy the checks of the second.
        trace->clear();
        QVERIFY(device.plug());
    }
    QVERIFY(answerer.records().isEmpty());
}

void TestDeviceLink::unplugMidDumpRestoresSending() {
    Device device("Dev", "Dev");
    connectTo(device);
    QVERIFY(device.sendPacket(bytes({0xBF, 0x7E, 0x00}))); // a dump begins ...
    // The packet travels through the ports and is handled on this thread later, hence the waiting
    // check. While sendEnabled is 0 the window sends nothing, so applied values are not echoed to
    // the device.
    QTRY_COMPARE(window->sendEnabled, 0);
    device.unplug(); // ... and never ends
    // Closing the link has to end the read-back too. Otherwise sending would stay blocked until
    // the time-out.
    invoke("checkDevices");
    QVERIFY(!window->start_read_flag);
    QCOMPARE(window->sendEnabled, 1);
    QVERIFY(!window->readBack().timer().isActive());
}

// The label alone does not show that the device is still there: after a
// replug within one check, or with a second unit of the same name taking the
// unplugged one's index, the open ports reach endpoints that no longer exist.
void TestDeviceLink::staleEndpointsCloseAtNextCheck_data() {
    QTest::addColumn<int>("scenario");
    QTest::newRow("quick replug") << 0;
    QTest::newRow("source replugged") << 1;
    QTest::newRow("twin unit unplugged") << 2;
}

void TestDeviceLink::staleEndpointsCloseAtNextCheck() {
    QFETCH(int, scenario);
    // The unit built first takes index 0, and the twin gets index 1 under the same name.
    Device first("Dev", "Dev");
    std::unique_ptr<Device> twin;
    if (scenario == 2)
        twin = std::make_unique<Device>("Dev", "Dev");
    connectTo(first);
    QCOMPARE(window->currentOutDevice, QString("Dev [0]"));
    QVERIFY(window->midiIn->connected);

    switch (scenario) {
    case 0:
        first.unplug();
        QVERIFY(first.plug());
        break;
    case 1:
        // The destination stays valid here, so a check of the output endpoint alone would miss
        // this case.
        QVERIFY(first.replugSource());
        break;
    default:
        first.unplug(); // the twin moves up to index 0
        break;
    }
    // The unit that now answers to "Dev [0]": the twin once the first one is unplugged, otherwise
    // the first one itself.
    FakeDevice& device = scenario == 2 ? *twin : first;
    QCOMPARE(device.outputLabel(), QString("Dev [0]"));

    ModalAnswerer answerer; // no box may appear
    trace->clear();
    // The label is still listed at this point, so the window can notice the change only by
    // comparing the open endpoints with those now present.
    invoke("checkDevices");
    QVERIFY(!window->midiOut->connected);
    QVERIFY(!window->midiIn->connected);
    QVERIFY(window->currentOutDevice.isEmpty());
    QVERIFY(!window->deviceCheckTimer->isActive());
    QCOMPARE(trace->count("MIDI Out device disconnected."), 1);
    QCOMPARE(trace->count("All devices disconnected, stopping device check timer."), 1);

    // A value the panel does not show yet, so only the new dump can set it.
    auto* threshold = qobject_cast<QAbstractSlider*>(control("verticalSlider_line2_1_1"));
    QVERIFY(threshold);
    // Picks a value that differs from the one showing: with a minimum of 0, a slider at 0 gets 1
    // and a slider at 10 gets 0.
    const int value = threshold->value() == threshold->minimum() ? threshold->minimum() + 1
                                                                 : threshold->minimum();
    device.setParameter(0xBF, 1, value);
    const int requests = device.readRequestCount();

    // One pick of the entry connects to the endpoints that are there now.
    window->update_list();
    trace->clear();
    pick("Dev [0]");
    QVERIFY(window->midiOut->connected);
    QVERIFY(window->midiIn->connected);
    // Label and connected state would look the same with the old endpoints, so the references
    // themselves are compared.
    QCOMPARE(window->midiIn->handles->endpointRef, device.source());
    QCOMPARE(window->midiOut->handles->endpointRef, device.destination());
    // Sooner than the read-back time-out, which would clear the flag as well.
    QTRY_COMPARE_WITH_TIMEOUT(trace->count("duqujieshula"), 1,
                              ConfigurationReadBack::kTimeoutMs / 2);
    // The device answered one read request of this connect (counted on its
    // own receive thread, so only once the dump has come back).
    QCOMPARE(device.readRequestCount(), requests + 1);
    QCOMPARE(threshold->value(), value);
    QVERIFY(!window->start_read_flag);
    QVERIFY(answerer.records().isEmpty());
    QVERIFY(window->deviceCheckTimer->isActive());
}

// A control's send to a destination that went away (replugged as a new
// endpoint, or unplugged) fails; the panel notices at once: the device check
// runs before the send's pause handles any event, with every timer stopped.
// A send that fails while the destination is still there closes nothing.
void TestDeviceLink::failedSendRunsCheckAtOnce_data() {
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("closes");
    QTest::newRow("replugged") << 0 << true;
    QTest::newRow("unplugged") << 1 << true;
    QTest::newRow("destination still there") << 2 << false;
}

void TestDeviceLink::failedSendRunsCheckAtOnce() {
    QFETCH(int, scenario);
    QFETCH(bool, closes);
    Device device("Dev", "Dev");
    connectTo(device);
    TimersStopped timers(window);
    const auto noFailureLeft = qScopeGuard([] { midistandin::clearInjectedFailures(); });

    switch (scenario) {
    case 0:
        device.unplug();
        QVERIFY(device.plug());
        QCOMPARE(device.outputLabel(), QString("Dev [0]"));
        break;
    case 1:
        device.unplug();
        break;
    default:
        midistandin::failNextCall(midistandin::Call::Send, kMIDIObjectNotFound);
        break;
    }
    device.clearReceived();

    auto* threshold = qobject_cast<QAbstractSlider*>(control("verticalSlider_line2_1_1"));
    QVERIFY(threshold);
    const int value = threshold->value() == threshold->minimum() ? threshold->minimum() + 1
                                                                 : threshold->minimum();
    // Runs at the first event the send's pause handles.
    bool pauseRan = false;
    bool connectedInPause = true;
    QTimer::singleShot(0, window, [&] {
        pauseRan = true;
        connectedInPause = window->midiOut->connected;
    });
    ModalAnswerer answerer; // no box may appear
    trace->clear();
    threshold->setValue(value);

    const int failed = trace->indexOf("Error: Failed to send SysEx message. Error code: -10842");
    QVERIFY(failed >= 0);
    QVERIFY(pauseRan);
    QCOMPARE(connectedInPause, !closes);
    QCOMPARE(window->midiOut->connected, !closes);
    QCOMPARE(window->midiIn->connected, !closes);
    QCOMPARE(window->currentOutDevice.isEmpty(), closes);
    if (closes) {
        const int noticed = trace->indexOf("MIDI Out device disconnected.");
        QVERIFY(noticed > failed);
        QVERIFY(trace->indexOf("All devices disconnected, stopping device check timer.") > noticed);
        QCOMPARE(trace->count("MIDI Out device disconnected."), 1);
        QVERIFY(!window->start_read_flag);
        QCOMPARE(window->sendEnabled, 1);
    } else {
        QCOMPARE(trace->count("MIDI Out device disconnected."), 0);
        // The next send goes out as usual.
        threshold->setValue(value + 1);
        settle();
        QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 1, value + 1})});
    }
    QVERIFY(answerer.records().isEmpty());

    if (closes) {
        // The next pick connects to the endpoints that are there now.
        if (scenario == 1)
            QVERIFY(device.plug());
        const int requests = device.readRequestCount();
        connectTo(device);
        QCOMPARE(window->midiOut->handles->endpointRef, device.destination());
        QCOMPARE(device.readRequestCount(), requests + 1);
    }
}

// ---- Read-back state

void TestDeviceLink::markers_data() {
    QTest::addColumn<QList<QByteArray>>("packets");
    QTest::addColumn<bool>("reading");
    QTest::addColumn<int>("sendEnabled");
    // The number of end markers the window logs. It tells a read-back that ended from one that was
    // never begun, since both leave the flag false.
    QTest::addColumn<int>("ends");

    // Status 0xBF with controller 0x7E is the marker: value 0 begins a dump and 1 ends it. The
    // message in between must not disturb either.
    QTest::newRow("begin and end in one packet")
        << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00, 0xBF, 0x01, 0x40, 0xBF, 0x7E, 0x01})} << false
        << 1 << 1;
    QTest::newRow("begin and end apart")
        << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00}), bytes({0xBF, 0x01, 0x40}),
                             bytes({0xBF, 0x7E, 0x01})}
        << false << 1 << 1;
    QTest::newRow("begin only") << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})} << true << 0 << 0;
    // An incomplete message at the end of a packet is dropped, and the begin before it still
    // counts.
    QTest::newRow("lone byte after the begin")
        << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00, 0xBF})} << true << 0 << 0;
    // Messages are not joined across packets: the first packet ends two bytes into the end marker
    // and the second holds only its value, so the dump stays open.
    QTest::newRow("end split off is no end")
        << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00, 0xBF, 0x7E}), bytes({0x01})} << true << 0
        << 0;
    QTest::newRow("any end value")
        << QList<QByteArray>{bytes({0xBF, 0x7E, 0x00, 0xBF, 0x7E, 0x55})} << false << 1 << 1;
    QTest::newRow("marker on channel 14 is none")
        << QList<QByteArray>{bytes({0xBE, 0x7E, 0x00})} << false << 1 << 0;
    QTest::newRow("empty packet") << QList<QByteArray>{QByteArray()} << false << 1 << 0;
}

void TestDeviceLink::markers() {
    QFETCH(QList<QByteArray>, packets);
    QFETCH(bool, reading);
    QFETCH(int, sendEnabled);
    QFETCH(int, ends);

    // Calls the receiver directly instead of going through the ports, so the packets arrive split
    // exactly as the table gives them.
    for (const QByteArray& packet : packets)
        window->onMidiMessageReceived(packet);
    QCOMPARE(window->start_read_flag, reading);
    QCOMPARE(window->sendEnabled, sendEnabled);
    QCOMPARE(trace->count("duqujieshula"), ends);
}

void TestDeviceLink::readRequestClearsStaleMute() {
    Device device("Dev", "Dev");
    connectTo(device);
    // The device still records requests but sends no dump, so the state after a request can be
    // examined without an answer changing it.
    device.setAnswering(false);
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00})); // a dump that never ends
    QCOMPARE(window->sendEnabled, 0);
    device.clearReceived();

    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    QVERIFY(QMetaObject::invokeMethod(window, "on_pushButton_read_clicked"));
    settle();
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})});
    // A request sets the flag at once, while sending stays possible until the device's begin
    // marker arrives. That is why the flag is true and sendEnabled is 1.
    QVERIFY(window->start_read_flag);
    QCOMPARE(window->sendEnabled, 1);

    // The connect's read request gets through a stale dump the same way.
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00}));
    QCOMPARE(window->sendEnabled, 0);
    device.clearReceived();
    // The output is already open with this label. The call goes past the toggle in the menu
    // handler, so it connects anew instead of disconnecting.
    window->connectMidiOutDevice("Dev [0]");
    settle();
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})});
    QVERIFY(window->start_read_flag);
    QCOMPARE(window->sendEnabled, 1);
}

void TestDeviceLink::readBackTimesOut() {
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00}));
    QVERIFY(window->readBack().timer().isActive());
    QVERIFY(window->readBack().timer().isSingleShot());
    QCOMPARE(window->readBack().timer().interval(), ConfigurationReadBack::kTimeoutMs);
    QCOMPARE(ConfigurationReadBack::kTimeoutMs, 3000);

    trace->clear();
    window->readBack().timedOut();
    QVERIFY(!window->start_read_flag);
    QCOMPARE(window->sendEnabled, 1);
    QCOMPARE(trace->lines().size(), 1);

    // Nothing to recover from: no further line.
    window->readBack().timedOut();
    QCOMPARE(trace->lines().size(), 1);

    // A request that the device never answers recovers the same way.
    Device device("Dev", "Dev");
    connectTo(device);
    device.setAnswering(false);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    QVERIFY(QMetaObject::invokeMethod(window, "on_pushButton_read_6_clicked"));
    QVERIFY(window->start_read_flag);
    QVERIFY(window->readBack().timer().isActive());
    window->readBack().timedOut();
    QVERIFY(!window->start_read_flag);
}

void TestDeviceLink::onlyDumpMessagesKeepReadBackAlive() {
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00}));
    // Stopping the timer by hand makes a restart visible: if it runs after a packet, that packet
    // started it.
    window->readBack().timer().stop();
    // Clock and other traffic do not count ...
    window->onMidiMessageReceived(bytes({0xF8, 0xF8, 0xF8, 0xFE, 0x90, 0x40}));
    QVERIFY(!window->readBack().timer().isActive());
    // ... a dump message does.
    window->onMidiMessageReceived(bytes({0xBE, 0x05, 0x01}));
    QVERIFY(window->readBack().timer().isActive());
    // The end marker ends the wait.
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x01}));
    QVERIFY(!window->readBack().timer().isActive());
}

void TestDeviceLink::acknowledgementsShowNothing() {
    ModalAnswerer answerer; // no box may appear
    window->onMidiMessageReceived(bytes({0xBF, 0x7D, 0x01, 0xBF, 0x7F, 0x01}));
    // Gives a box that was opened through the event loop the chance to appear before its absence
    // is checked.
    QCoreApplication::processEvents();
    QVERIFY(answerer.records().isEmpty());
    QVERIFY(!window->start_read_flag);
    QCOMPARE(window->sendEnabled, 1);
}

// Nothing calls these two; they show their box for an acknowledgement only.
void TestDeviceLink::acknowledgementBoxes_data() {
    QTest::addColumn<bool>("factory");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("controller");
    QTest::addColumn<int>("value");
    // An empty title means that no box may appear.
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    const QString saved = "Product is configured successfully!";
    const QString reset = "Factory Reset successfully!";
    // Value 1 is the device's confirmation. The same controller with value 0 is the request that
    // the window itself sends, so it must not be taken for one.
    QTest::newRow("stored") << false << 0xBF << 125 << 1 << "Save Config" << saved;
    QTest::newRow("store request") << false << 0xBF << 125 << 0 << ""
                                   << "";
    QTest::newRow("store on channel 14") << false << 0xBE << 125 << 1 << ""
                                         << "";
    QTest::newRow("reset") << true << 0xBF << 127 << 1 << "Factory Reset" << reset;
    QTest::newRow("reset request") << true << 0xBF << 127 << 0 << ""
                                   << "";
    QTest::newRow("other controller") << true << 0xBF << 126 << 1 << ""
                                      << "";
}

void TestDeviceLink::acknowledgementBoxes() {
    QFETCH(bool, factory);
    QFETCH(int, status);
    QFETCH(int, controller);
    QFETCH(int, value);
    QFETCH(QString, title);
    QFETCH(QString, text);

    ModalAnswerer answerer;
    // An answer is queued only where a box is expected, so the number of recorded boxes has to
    // match the table in both directions.
    if (!title.isEmpty())
        answerer.answer(QMessageBox::Ok);
    if (factory)
        window->updateUI_factory(status, controller, value);
    else
        window->updateUI_saveflag(status, controller, value);
    QCOMPARE(answerer.failures(), QStringList{});
    QCOMPARE(answerer.records().size(), title.isEmpty() ? 0 : 1);
    if (!title.isEmpty()) {
        QCOMPARE(answerer.records().first().title, title);
        QCOMPARE(answerer.records().first().text, text);
        QCOMPARE(answerer.records().first().parent.data(), window);
    }
}

void TestDeviceLink::readBackApplies_data() {
    QTest::addColumn<QString>("name");
    // The state before the message differs from the value it carries, so a control that was not
    // set can be told from one that was.
    QTest::addColumn<int>("before");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("inDump");
    QTest::addColumn<int>("after");

    QTest::newRow("threshold") << "verticalSlider_line2_1_1" << 10 << bytes({0xBF, 1, 64}) << true
                               << 64;
    // The same message as above without the markers around it: values are applied during a dump
    // only.
    QTest::newRow("threshold outside a dump")
        << "verticalSlider_line2_1_1" << 10 << bytes({0xBF, 1, 64}) << false << 10;
    QTest::newRow("LINE IN post gain")
        << "verticalSlider_line2_5_1" << 0 << bytes({0xBF, 18, 77}) << true << 77;
    QTest::newRow("MIC IN noise gate")
        << "verticalSlider_line_1_1" << 0 << bytes({0xBF, 20, 9}) << true << 9;
    QTest::newRow("chorus delay length, 28")
        << "verticalSlider_line_3_3" << 20 << bytes({0xBF, 28, 5}) << true << 5;
    QTest::newRow("chorus depth, 29")
        << "verticalSlider_line_3_5" << 0 << bytes({0xBF, 29, 7}) << true << 7;
    QTest::newRow("chorus rate, 30")
        << "verticalSlider_line_3_4" << 0 << bytes({0xBF, 30, 9}) << true << 9;
    QTest::newRow("MIC IN reverb wet")
        << "verticalSlider_line_4_22" << 0 << bytes({0xBF, 36, 17}) << true << 17;
    QTest::newRow("last effect parameter")
        << "verticalSlider_line_5_1" << 0 << bytes({0xBF, 42, 99}) << true << 99;
    QTest::newRow("enable off") << "checkBox_line2_1" << 1 << bytes({0xBF, 0, 0}) << true << 0;
    // Sent with 0x55 rather than 1, so that a comparison with 1 in the apply step would fail here.
    QTest::newRow("any value but 0 checks")
        << "line_gain_mute" << 0 << bytes({0xBF, 17, 0x55}) << true << 1;
    QTest::newRow("mute outside a dump")
        << "mic_gain_mute" << 0 << bytes({0xBF, 41, 1}) << false << 0;
    QTest::newRow("filter type") << "comboBox2_F1_1" << 0 << bytes({0xBE, 3, 2}) << true << 2;
    QTest::newRow("LINE IN EQ enable")
        << "checkBox_line2_6" << 1 << bytes({0xBE, 0, 0}) << true << 0;
    QTest::newRow("LINE IN EQ pregain")
        << "horizontalSlider_line2_6_1" << 50 << bytes({0xBE, 1, 60}) << true << 60;
    // Filter 10 starts at 2 + 6 * 9 = 56, its type is 57 and its last slider 61, the highest
    // controller of the LINE IN block. The next row is 62, the first one of MIC IN.
    QTest::newRow("LINE IN last filter gain")
        << "checkBox2_F1_10_4" << 0 << bytes({0xBE, 61, 32}) << true << 32;
    QTest::newRow("MIC IN EQ enable")
        << "checkBox_line_6" << 1 << bytes({0xBE, 62, 0}) << true << 0;
    QTest::newRow("MIC IN first filter")
        << "checkBox_F1_1" << 1 << bytes({0xBE, 64, 0}) << true << 0;
    QTest::newRow("MIC IN first filter type")
        << "comboBox_F1_1" << 0 << bytes({0xBE, 65, 8}) << true << 8;
    QTest::newRow("MIC IN last filter gain")
        << "checkBox_F1_10_4" << 0 << bytes({0xBE, 123, 33}) << true << 33;
    // No valid data byte is this large. The slider itself holds the value at its maximum, which
    // the test looks up when it runs, so the table carries -1 as a placeholder.
    QTest::newRow("value above the range is held")
        << "verticalSlider_line_3_6" << 10 << bytes({0xBF, 31, 0xFF}) << true
        << -1; // the slider's maximum
    // The row uses the slider of the last valid controller, 42, where an index that runs one too
    // far would be most likely to show.
    QTest::newRow("effect controller 43 is none")
        << "verticalSlider_line_5_1" << 3 << bytes({0xBF, 43, 50}) << true << 3;
    QTest::newRow("equaliser controller 124 is none")
        << "checkBox_F1_10_4" << 3 << bytes({0xBE, 124, 50}) << true << 3;
    // A control change on channel 0 has the right kind of status but the wrong channel; the next
    // row has the right channel but is a note.
    QTest::newRow("other status is none")
        << "verticalSlider_line2_1_1" << 10 << bytes({0xB0, 1, 64}) << true << 10;
    QTest::newRow("note on is none")
        << "verticalSlider_line2_1_1" << 10 << bytes({0x9F, 1, 64}) << true << 10;
}

void TestDeviceLink::readBackApplies() {
    QFETCH(QString, name);
    QFETCH(int, before);
    QFETCH(QByteArray, message);
    QFETCH(bool, inDump);
    QFETCH(int, after);

    QWidget* target = control(name);
    QVERIFY2(target, qPrintable(name));
    // The range belongs to the widget, so the expected maximum is read from it rather than written
    // into the table.
    if (after == -1)
        after = qobject_cast<QAbstractSlider*>(target)->maximum();

    // The dump in one packet, then in one packet per message.
    for (bool split : {false, true}) {
        setControlState(target, before);
        // Makes sure that the starting value was accepted. A slider would hold it at the end of
        // its range, and the later comparison would then prove less than it seems to.
        QCOMPARE(controlState(target), before);
        // Setting the start value runs the handlers outside a dump, and they try to send on the
        // closed port. Clearing afterwards removes those lines, so the count at the end covers the
        // dump alone.
        trace->clear();
        if (!inDump) {
            window->onMidiMessageReceived(message);
        } else if (split) {
            window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00}));
            window->onMidiMessageReceived(message);
            window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x01}));
        } else {
            window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00}) + message +
                                          bytes({0xBF, 0x7E, 0x01}));
        }
        QCOMPARE(controlState(target), after);
        QVERIFY(!window->start_read_flag);
        QCOMPARE(window->sendEnabled, 1);
        // No handler even tried to send (the closed port would have said so).
        QCOMPARE(trace->count("no connect"), 0);
    }
}

void TestDeviceLink::filterTypeOutOfRangeIgnored() {
    auto* types = window->findChild<QComboBox*>("comboBox2_F1_3");
    QVERIFY(types);
    // A middle type, so a wrong value that fell to the first entry, the last one or none would
    // show.
    types->setCurrentIndex(4);
    // Filter 3 of LINE IN: controllers 14 to 19, its type at 15.
    for (int code : {9, 0x7F, 0xFF}) {
        trace->clear();
        window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00, 0xBE, 15, code, 0xBF, 0x7E, 0x01}));
        QCOMPARE(types->currentIndex(), 4);
        int lines = 0;
        const QStringList all = trace->lines();
        for (const QString& line : all)
            if (line.startsWith("Ignoring filter type"))
                ++lines;
        // Exactly one line per message tells that the value was noticed and refused, not merely
        // lost on the way.
        QCOMPARE(lines, 1);
    }
    // 8 is the highest of the nine types. It must still be accepted, which puts the limit between
    // 8 and 9.
    window->onMidiMessageReceived(bytes({0xBF, 0x7E, 0x00, 0xBE, 15, 8, 0xBF, 0x7E, 0x01}));
    QCOMPARE(types->currentIndex(), 8);

    // Below the codes as well, when the apply step is called with a value no
    // byte can hold: the box keeps its type rather than going blank.
    for (int code : {-1, -2}) {
        trace->clear();
        // Goes straight to the apply step without a dump, because a byte taken from a packet is
        // never negative.
        window->updateUI_line(0xBE, 15, code);
        QCOMPARE(types->currentIndex(), 8);
        QCOMPARE(trace->lines().filter(QRegularExpression("^Ignoring filter type")).size(), 1);
    }
    auto* micTypes = window->findChild<QComboBox*>("comboBox_F1_1");
    QVERIFY(micTypes);
    micTypes->setCurrentIndex(2);
    window->updateUI_mic(0xBE, 65, -1); // MIC IN filter 1: controllers 64 to 69, type at 65
    QCOMPARE(micTypes->currentIndex(), 2);
}

// The dump sets every control and sends nothing back; moving each control
// afterwards makes the device receive that parameter's new value. This ties
// the parameter tables, the handlers and the read-back together.
void TestDeviceLink::everyParameterRoundTrip() {
    const QList<Parameter> parameters = deviceParameters();
    // 43 effect controllers and two equalisers of 62 give 43 + 124 = 167.
    QCOMPARE(parameters.size(), 167);
    Device device("Dev", "Dev");
    QList<int> expected;
    for (int i = 0; i < parameters.size(); ++i) {
        QWidget* target = control(parameters[i].control);
        QVERIFY2(target, qPrintable(parameters[i].control));
        // Chosen before connecting, while the control still shows its old state. The value differs
        // from that state, so the comparison after the dump can't succeed by chance.
        const int value = dumpValue(i, parameters[i], target);
        device.setParameter(parameters[i].status, parameters[i].controller, value);
        // A check box may be sent any number up to 100 but shows only 0 or 1, so the expected
        // state is reduced to that.
        expected << (qobject_cast<QCheckBox*>(target) ? (value != 0) : value);
    }

    connectTo(device);
    for (int i = 0; i < parameters.size(); ++i)
        QVERIFY2(controlState(control(parameters[i].control)) == expected[i],
                 qPrintable(QString("%1: %2 instead of %3")
                                .arg(parameters[i].control)
                                .arg(controlState(control(parameters[i].control)))
                                .arg(expected[i])));
    // The read request is all that went out: nothing was echoed.
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})});

    // Filters send only while their equaliser is on.
    const QString equalisers[] = {"checkBox_line2_6", "checkBox_line_6"};
    // The dump turned each box to the opposite of its earlier state, so an equaliser may be off at
    // this point.
    for (const QString& name : equalisers)
        setControlState(control(name), 1);
    settle();

    for (int i = 0; i < parameters.size(); ++i) {
        const Parameter& p = parameters[i];
        // Left for the end: switching an equaliser off here would silence its filters for the rest
        // of the loop.
        if (p.control == equalisers[0] || p.control == equalisers[1])
            continue;
        QWidget* target = control(p.control);
        const int current = controlState(target);
        int value = dumpValue(i + 83, p, target);
        // dumpValue() may give a box a number above 1, but a box that is clicked sends 0 or 1, and
        // that is what the message is compared with.
        if (qobject_cast<QCheckBox*>(target))
            value = current ? 0 : 1;
        device.clearReceived();
        setControlState(target, value);
        settle();

        // Enables, and the two halves of a frequency, send several messages.
        const int k = p.status == 0xBE ? p.controller % 62 : -1;
        // These are the controllers of the effects' enable boxes. The four mutes at 6, 17, 25 and
        // 41 are check boxes too but send a single message, so they are not listed.
        const bool blockEnable =
            p.status == 0xBF &&
            QList<int>{0, 5, 8, 14, 16, 19, 24, 27, 34, 40}.contains(p.controller);
        // Within a filter's six controllers, place 0 is the enable and 2 and 3 are the two halves
        // of the frequency. The type at 1 and the sliders at 4 and 5 send one message each.
        const bool filterSequence = k >= 2 && QList<int>{0, 2, 3}.contains((k - 2) % 6);
        const QByteArray message = bytes({p.status, p.controller, value});
        const QList<QByteArray> received = device.messages();
        // Where several messages are expected it is enough that the right one is among them.
        // Elsewhere the list must match exactly, which also catches a control that sends for
        // another parameter.
        if (blockEnable || filterSequence)
            QVERIFY2(received.contains(message),
                     qPrintable(p.control + " sent " + QString::number(received.size())));
        else
            QVERIFY2(received == QList<QByteArray>{message},
                     qPrintable(p.control + " sent " + QString::number(received.size())));
    }

    // The equalisers last: off sends only their Enable, on sends it among the rest.
    for (int base : {0, 62}) {
        QWidget* box = control(base == 0 ? equalisers[0] : equalisers[1]);
        device.clearReceived();
        setControlState(box, 0);
        settle();
        QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBE, base, 0})});
        device.clearReceived();
        setControlState(box, 1);
        settle();
        QVERIFY(device.messages().contains(bytes({0xBE, base, 1})));
    }
}

void TestDeviceLink::randomPacketsNeverCrash() {
    Device device("Dev", "Dev");
    connectTo(device);
    // The fixed seed gives the same packets on every run, so a failure can be repeated.
    QRandomGenerator random(20261218);
    const QByteArray markers[] = {bytes({0xBF, 0x7E, 0x00}), bytes({0xBF, 0x7E, 0x01})};
    for (int i = 0; i < 3000; ++i) {
        QByteArray packet;
        // Lengths run from 0 to 39, so empty packets and incomplete messages occur as well.
        const int length = random.bounded(40);
        for (int b = 0; b < length; ++b)
            packet.append(static_cast<char>(random.bounded(256)));
        // Random bytes would rarely form a marker. About a quarter of the packets get one at a
        // random place, start and end included, so that many of the values fall inside a dump.
        if (random.bounded(4) == 0)
            packet.insert(random.bounded(packet.size() + 1), markers[random.bounded(2)]);
        // One packet in three takes the way through the ports, 1000 of the 3000, and is handled
        // whenever events are next run. The others are handled at once.
        if (i % 3 == 0)
            QVERIFY(device.sendPacket(packet)); // through the ports, too
        else
            window->onMidiMessageReceived(packet);
    }
    settle();

    // A normal read-back works afterwards.
    device.clearReceived();
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    trace->clear();
    // The random packets may have ended inside an open dump with sending blocked. The read command
    // clears that state before it sends its request.
    QVERIFY(QMetaObject::invokeMethod(window, "on_pushButton_read_clicked"));
    QTRY_VERIFY(!window->start_read_flag);
    settle();
    QCOMPARE(window->sendEnabled, 1);
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 0x7E, 0x00})});
    QCOMPARE(trace->count("duqujieshula"), 1);
}

// ---- Commands

void TestDeviceLink::commands_data() {
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("question");
    // Whether a second box, the connection warning, follows the question.
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QByteArray>("sent");

    const QByteArray none;
    // The three commands share status and value and differ in the controller: 126 reads, 125
    // stores and 127 resets.
    const QByteArray read = bytes({0xBF, 126, 0});
    const QByteArray store = bytes({0xBF, 125, 0});
    const QByteArray reset = bytes({0xBF, 127, 0});
    const QString readTitle = "Read Configuration";
    const QString readText = "Do you want to read the configuration?";
    const QString setTitle = "Save Configuration";
    const QString setText = "Do you want to save the configuration?";
    const QString resetTitle = "Factory Reset";
    const QString resetText = "Reset to factory settings?";

    // Two buttons lead to the same command, and both have to behave alike in the four combinations
    // of connection and answer.
    for (const char* slot : {"on_pushButton_read_6_clicked", "on_pushButton_read_clicked"}) {
        const QString s = slot;
        QTest::addRow("%s connected yes", slot)
            << s << true << true << readTitle << readText << false << read;
        QTest::addRow("%s connected no", slot)
            << s << true << false << readTitle << readText << false << none;
        QTest::addRow("%s unconnected yes", slot)
            << s << false << true << readTitle << readText << true << none;
        QTest::addRow("%s unconnected no", slot)
            << s << false << false << readTitle << readText << false << none;
    }
    for (const char* slot : {"on_pushButton_set_6_clicked", "on_pushButton_set_clicked"}) {
        const QString s = slot;
        QTest::addRow("%s connected yes", slot)
            << s << true << true << setTitle << setText << false << store;
        QTest::addRow("%s connected no", slot)
            << s << true << false << setTitle << setText << false << none;
        QTest::addRow("%s unconnected yes", slot)
            << s << false << true << setTitle << setText << true << none;
        QTest::addRow("%s unconnected no", slot)
            << s << false << false << setTitle << setText << false << none;
    }
    const QString factory = "on_actionFactory_triggered";
    QTest::newRow("factory connected yes")
        << factory << true << true << resetTitle << resetText << false << reset;
    QTest::newRow("factory connected no")
        << factory << true << false << resetTitle << resetText << false << none;
    // Unlike Read and Set, this command ends without a warning when nothing is connected.
    QTest::newRow("factory unconnected yes")
        << factory << false << true << resetTitle << resetText << false << none;
    QTest::newRow("factory unconnected no")
        << factory << false << false << resetTitle << resetText << false << none;
}

void TestDeviceLink::commands() {
    QFETCH(QString, slot);
    QFETCH(bool, connected);
    QFETCH(bool, yes);
    QFETCH(QString, title);
    QFETCH(QString, question);
    QFETCH(bool, warning);
    QFETCH(QByteArray, sent);

    // Plugged in for the unconnected rows too, so that a message sent by mistake would have a
    // receiver that records it.
    Device device("Dev", "Dev");
    if (connected)
        connectTo(device);
    // Without an answer a Read leaves the flag set, which the check near the end relies on. It has
    // to come after connectTo(), which waits for a dump.
    device.setAnswering(false);
    device.clearReceived();

    ModalAnswerer answerer;
    // Answers are used in the order in which they are queued, so the reply to the question comes
    // before the one to the warning.
    answerer.answer(yes ? QMessageBox::Yes : QMessageBox::No);
    if (warning)
        answerer.answer(QMessageBox::Ok);
    trace->clear();
    // The slot's name comes from the table as a QString, and invokeMethod needs it as plain
    // characters. The temporary array lives until the call returns.
    QVERIFY(QMetaObject::invokeMethod(window, slot.toLatin1().constData()));
    settle();

    QCOMPARE(answerer.failures(), QStringList{});
    const QList<ModalAnswerer::Record> boxes = answerer.records();
    QCOMPARE(boxes.size(), warning ? 2 : 1);
    QCOMPARE(boxes[0].title, title);
    QCOMPARE(boxes[0].text, question);
    QCOMPARE(boxes[0].icon, QMessageBox::Question);
    QCOMPARE(boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(boxes[0].parent.data(), window);
    if (warning) {
        QCOMPARE(boxes[1].title, QString("Connection Error"));
        QCOMPARE(boxes[1].text, QString("No MIDI device is currently connected."));
        QCOMPARE(boxes[1].icon, QMessageBox::Warning);
        QCOMPARE(boxes[1].parent.data(), window);
    }
    // The exact list is compared, so a command that sent its message twice or sent something
    // besides would fail.
    QCOMPARE(device.messages(), sent.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{sent});
    // Only an answered Read marks a read-back as running.
    QCOMPARE(window->start_read_flag, sent == bytes({0xBF, 126, 0}));
    if (sent == bytes({0xBF, 125, 0}))
        QVERIFY(trace->contains("::::::::::::"));
}

void TestDeviceLink::commandsWithOutputOnly() {
    // The pairing opens no input: its label is one of the inputs.
    Device device("Dev MIDIOUT", "Dev MIDIIN");
    // The destination at index 1 and the source at index 0 give the paired label "Dev MIDIIN [0]",
    // which is listed.
    QVERIFY(device.plugAt(1, 0));
    window->update_outlist();
    window->update_inlist();
    pick("Dev MIDIOUT [1]");
    QVERIFY(window->midiOut->connected);
    QVERIFY(!window->midiIn->connected);

    for (const char* slot : {"on_pushButton_read_clicked", "on_pushButton_set_6_clicked"}) {
        ModalAnswerer answerer;
        // The question is answered with Yes and the warning that follows with Ok. Read and Set
        // need the input as well as the output, so an open output alone does not spare the user
        // the warning.
        answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        QVERIFY(QMetaObject::invokeMethod(window, slot));
        QCOMPARE(answerer.failures(), QStringList{});
        QCOMPARE(answerer.records().size(), 2);
        QCOMPARE(answerer.records()[1].title, QString("Connection Error"));
    }
    // Factory Reset needs the output alone, so there is one box and no warning.
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Yes);
    QVERIFY(QMetaObject::invokeMethod(window, "on_actionFactory_triggered"));
    settle();
    QCOMPARE(answerer.records().size(), 1);
    // The device's messages were not cleared during this test, so the single reset also shows that
    // the connect, the Read and the Set before it sent nothing.
    QCOMPARE(device.messages(), QList<QByteArray>{bytes({0xBF, 127, 0})});
}

// Supplies main() with the application object that the window's widgets need. The test class is
// declared in a source file, so its generated meta-object code has to be included below.
QTEST_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
