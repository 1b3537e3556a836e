// Presets seen from the device: the main road end to end with the fake
// device, the order of a load's sends, and loads that find nothing.

#include "app/mainwindow.h"
#include "midi/qmidiout.h"
#include "platform/midistandin_testing.h"
#include "presetexpectations.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/shippedpresets.h"
#include "support/fakedevice.h"
#include "support/midibytes.h"
#include "support/modalanswerer.h"
#include "support/tracerecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using Values = QHash<QString, QString>;

namespace {

// Controllers of the LINE IN block sliders on channel 15 (status 0xBF), from
// the device protocol.
const QList<QPair<QString, int>> kLineBlockSliders = {
    {"verticalSlider_line2_1_1", 1},  {"verticalSlider_line2_1_2", 2},
    {"verticalSlider_line2_1_3", 3},  {"verticalSlider_line2_1_4", 4},
    {"verticalSlider_line2_2_1", 7},  {"verticalSlider_line2_3_1", 9},
    {"verticalSlider_line2_3_2", 10}, {"verticalSlider_line2_3_3", 11},
    {"verticalSlider_line2_3_4", 12}, {"verticalSlider_line2_3_5", 13},
    {"verticalSlider_line2_4_1", 15}, {"verticalSlider_line2_5_1", 18},
};

// Controllers of the MIC IN block sliders on channel 15 (status 0xBF).
const QList<QPair<QString, int>> kMicBlockSliders = {
    {"verticalSlider_line_1_1", 20},  {"verticalSlider_line_1_2", 21},
    {"verticalSlider_line_1_3", 22},  {"verticalSlider_line_1_4", 23},
    {"verticalSlider_line_2_1", 26},  {"verticalSlider_line_3_1", 32},
    {"verticalSlider_line_3_2", 33},  {"verticalSlider_line_3_3", 28},
    {"verticalSlider_line_3_4", 30},  {"verticalSlider_line_3_5", 29},
    {"verticalSlider_line_3_6", 31},  {"verticalSlider_line_4_1", 35},
    {"verticalSlider_line_4_22", 36}, {"verticalSlider_line_4_3", 37},
    {"verticalSlider_line_4_4", 38},  {"verticalSlider_line_4_5", 39},
    {"verticalSlider_line_5_1", 42},
};

// The position in this list is the number the device uses for the filter type, so the order must
// stay as it is. "Notch" stands at index 6, which is why choosing it for LINE IN filter 1 is
// expected as cc(0xBE, 3, 6).
const QStringList kTypeNames = {"Peaking",  "Low Shelf",      "High Shelf",
                                "Low Pass", "High Pass",      "Band Pass",
                                "Notch",    "Low Pass Order", "High Pass Order"};

// Turns a message list into one line of text, so that a failed QCOMPARE shows the bytes of both
// sides and a single comparison covers count, order and content. An empty list gives an empty
// string.
QString hex(const QList<QByteArray>& messages) {
    QStringList texts;
    for (const QByteArray& message : messages)
        texts << QString::fromLatin1(message.toHex(' ').toUpper());
    return texts.join(" | ");
}

} // namespace

// All test slots share one window, one device and one preset file. Qt Test runs the slots in the
// order they are declared, and mainRoad() relies on being first: it expects the shipped presets
// and a panel that is not connected yet. The later slots write the preset file they need and call
// connectDevice() themselves.
class PresetRoadTest : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> dir_;
    // These three are created in initTestCase() and deleted in cleanupTestCase(); the test object
    // owns them through plain pointers.
    TraceRecorder* trace_ = nullptr;
    FakeDevice* device_ = nullptr;
    MainWindow* window_ = nullptr;

    // Finds a control by object name anywhere below the window. A wrong name or a wrong widget
    // type ends the whole run through qFatal, so callers can use the result without a null check.
    template <typename T> T* control(const QString& name) const {
        T* found = window_->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // The preset lists are named the other way round from the controls: LINE IN uses the list
    // without the 2, although its sliders carry "line2" in their names.
    QComboBox* box(bool line) const {
        return control<QComboBox>(line ? "preset_comboBox_line" : "preset_comboBox_line2");
    }

    // Waits until every packet sent so far has arrived and been handled.
    void settle() {
        // One round is not enough when handling a packet or an event causes further traffic, so
        // draining and event processing alternate three times. A failing QVERIFY returns from
        // settle() only; the test is then marked as failed, but its caller runs on.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(midistandin::waitUntilDrained(5000));
            QCoreApplication::processEvents();
        }
    }

    // Picks the device in the "MIDI Devices" menu, as the user does, and
    // waits until its configuration has been applied.
    void connectDevice() {
        // Makes the call cheap for tests that find the panel still connected. After mainRoad() has
        // unplugged the device, the next caller goes through the menu again.
        if (window_->midiOut->connected)
            return;
        // Both lists are refreshed before the menu is searched, because the entry is looked up by
        // the device's current output label.
        window_->update_outlist();
        window_->update_inlist();
        QAction* entry = nullptr;
        for (QAction* action : control<QMenu>("menuMIDI_Out")->actions())
            if (action->text() == device_->outputLabel())
                entry = action;
        QVERIFY2(entry, qPrintable(device_->outputLabel()));
        entry->trigger();
        // The port must be open as soon as trigger() returns, while the configuration arrives
        // later through the event loop; that is why the next check polls the flag instead of
        // reading it once.
        QVERIFY(window_->midiOut->connected);
        QTRY_VERIFY(!window_->start_read_flag);
        settle();
    }

    // What the device holds for an input's block sliders, equaliser pregain
    // and every filter's type, Q and gain, against the controls on the page;
    // empty when all agree.
    QStringList deviceDisagreements(bool line) const {
        // Differences are collected rather than asserted one by one, so a failed comparison with
        // an empty list names every control that disagrees.
        QStringList wrong;
        auto expect = [&](const QString& what, int status, int controller, int value) {
            const int held = device_->parameter(status, controller);
            if (held != value)
                wrong << QString("%1: device %2, page %3").arg(what).arg(held).arg(value);
        };
        for (const auto& [name, controller] : line ? kLineBlockSliders : kMicBlockSliders)
            expect(name, 0xBF, controller, control<QSlider>(name)->value());
        expect("EQ pregain", 0xBE, line ? 1 : 63,
               control<QSlider>(line ? "horizontalSlider_line2_6_1" : "horizontalSlider_line_6_1")
                   ->value());
        for (int n = 1; n <= 10; ++n) {
            // Each filter takes six controllers, starting at 2 for LINE IN and 64 for MIC IN. LINE
            // IN filter 10 has base 2 + 6 * 9 = 56, so its type is at 57, Q at 60 and gain at 61.
            // The controllers at offsets 0, 2 and 3 are not compared here.
            const int base = (line ? 2 : 64) + 6 * (n - 1);
            const QString filter = (line ? "checkBox2_F1_" : "checkBox_F1_") + QString::number(n);
            const QString type = (line ? "comboBox2_F1_" : "comboBox_F1_") + QString::number(n);
            // The box shows text while the device holds a number, so the text is translated
            // through kTypeNames. A text missing from that list becomes -1, which is no valid MIDI
            // data value.
            expect(type, 0xBE, base + 1,
                   int(kTypeNames.indexOf(control<QComboBox>(type)->currentText())));
            expect(filter + "_3", 0xBE, base + 4, control<QSlider>(filter + "_3")->value());
            expect(filter + "_4", 0xBE, base + 5, control<QSlider>(filter + "_4")->value());
        }
        return wrong;
    }

    // The answers must be queued before the call, since a modal dialog runs inside click() and
    // would otherwise wait for a user. Checking that none is pending proves that every expected
    // dialog really appeared; a disabled button, whose click() does nothing, is caught the same
    // way.
    void press(const QString& name, ModalAnswerer& answers) {
        control<QAbstractButton>(name)->click();
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
    }

private slots:
    // The order matters: the base folder is redirected before presetFilePath() is first used, and
    // the file and the device's starting values are in place before the window is built.
    void initTestCase() {
        dir_.reset(new QTemporaryDir);
        setPresetBaseFolderForTesting(dir_->path());
        QString error;
        QVERIFY2(writeShippedPresetFile(presetFilePath(), &error), qPrintable(error));
        trace_ = new TraceRecorder;
        device_ = new FakeDevice(QStringLiteral("ORV MIDIOUT"));
        // What the device holds before the panel connects.
        device_->setParameter(0xBF, 1, 20);  // LINE IN noise gate threshold
        device_->setParameter(0xBF, 12, 33); // LINE IN reverb room
        window_ = new MainWindow;
    }
    // The window goes first, while the device and the trace recorder still exist. Deleting a null
    // pointer does nothing, so this also works when initTestCase() stopped early. The temporary
    // folder is removed later, together with the test object.
    void cleanupTestCase() {
        delete window_;
        delete device_;
        delete trace_;
        setPresetBaseFolderForTesting(QString());
    }

    // One long session in which each step starts from the state the previous one left, so steps
    // cannot be reordered or removed on their own.
    void mainRoad() {
        // Start: the shipped presets are listed.
        QCOMPARE(box(true)->count(), 3);
        QCOMPARE(box(true)->itemText(1), QString("Reverb1"));
        QCOMPARE(box(false)->itemText(3), QString("Chorus1"));

        // Connect: the dump reaches the controls and nothing is echoed.
        connectDevice();
        // 20 and 33 were put into the device in initTestCase(), so the sliders can only agree if
        // the dump was read.
        QCOMPARE(control<QSlider>("verticalSlider_line2_1_1")->value(), 20);
        QCOMPARE(control<QSlider>("verticalSlider_line2_3_4")->value(), 33);
        // Exactly one message may have arrived since the start. If moving the sliders to the
        // dumped values sent them back, further messages would stand in this list.
        QCOMPARE(hex(device_->messages()), hex({cc(0xBF, 126, 0)}));
        QCOMPARE(box(true)->currentText(), QString("Current_Preset"));

        // A preset loaded from the list: its values reach the device.
        device_->clearReceived();
        box(true)->setCurrentText("Reverb1");
        settle();
        QVERIFY(device_->messageCount() > 0);
        // The expected values are read from the preset file itself, so the checks follow the
        // shipped content. Copying them into a hash also closes the QSettings object before the
        // panel saves to the same file.
        const QHash<QString, QString> reverb = [&] {
            QHash<QString, QString> values;
            QSettings settings(presetFilePath(), QSettings::IniFormat);
            settings.beginGroup("Preset1");
            for (const QString& key : settings.childKeys())
                values[key] = settings.value(key).toString();
            return values;
        }();
        QCOMPARE(reverb.value("Name"), QString("Reverb1"));
        for (const auto& [name, controller] : kLineBlockSliders) {
            QCOMPARE(control<QSlider>(name)->value(), reverb.value(name).toInt());
            QCOMPARE(device_->parameter(0xBF, controller), reverb.value(name).toInt());
        }
        QCOMPARE(device_->parameter(0xBE, 1), reverb.value("horizontalSlider_line2_6_1").toInt());
        for (int n = 1; n <= 10; ++n) {
            const int base = 2 + 6 * (n - 1);
            const QString f = QString::number(n);
            // The file stores the filter type as text, so it needs the same translation to an
            // index as the page's box.
            QCOMPARE(device_->parameter(0xBE, base + 1),
                     int(kTypeNames.indexOf(reverb.value("comboBox2_F1_" + f))));
            QCOMPARE(device_->parameter(0xBE, base + 4),
                     reverb.value("checkBox2_F1_" + f + "_3").toInt());
            QCOMPARE(device_->parameter(0xBE, base + 5),
                     reverb.value("checkBox2_F1_" + f + "_4").toInt());
        }
        QCOMPARE(device_->parameter(0xBF, 14), 0); // 3D off in "Reverb1"

        // Save under a new name: the group of the entry gets the control values.
        control<QSlider>("verticalSlider_line2_3_4")->setValue(80);
        {
            ModalAnswerer answers;
            answers.answerInput("MyReverb");
            press("save_pushButton", answers);
        }
        // Saving under a new name renames the selected entry instead of adding one: the name and
        // values below are found in the same group, Preset1.
        QCOMPARE(box(true)->currentText(), QString("MyReverb"));
        {
            QSettings settings(presetFilePath(), QSettings::IniFormat);
            QCOMPARE(settings.value("Preset1/Name").toString(), QString("MyReverb"));
            QCOMPARE(settings.value("Preset1/verticalSlider_line2_3_4").toInt(), 80);
            // The built-in group keeps its own room value of 70 although the preset now holds 80,
            // so saving leaves it untouched.
            QCOMPARE(settings.value("Factory_linre/verticalSlider_line2_3_4").toInt(), 70);
        }

        // Add: a new group after the others, selected and sent.
        device_->clearReceived();
        {
            ModalAnswerer answers;
            answers.answerInput("Fresh");
            press("ad_preset_2", answers);
        }
        settle();
        QCOMPARE(box(true)->currentText(), QString("Fresh"));
        {
            QSettings settings(presetFilePath(), QSettings::IniFormat);
            QCOMPARE(settings.value("Preset3/Name").toString(), QString("Fresh"));
        }
        // The room slider stood at 80 before the add, so finding 60 shows that the new preset's
        // values were sent and not just stored.
        QCOMPARE(device_->parameter(0xBF, 1), 64);  // new-preset threshold
        QCOMPARE(device_->parameter(0xBF, 12), 60); // new-preset room
        QCOMPARE(device_->parameter(0xBE, 1), 89);  // new-preset EQ pregain

        // Set: the device stores.
        {
            ModalAnswerer answers;
            answers.answer(QMessageBox::Yes);
            press("pushButton_set_6", answers);
        }
        settle();
        QCOMPARE(device_->storeCount(), 1);

        // Unplugged: the panel notices and closes its ports.
        device_->unplug();
        // The panel learns of the loss through the event loop, so the check polls for up to five
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!window_->midiOut->connected, 5000);
        QVERIFY(trace_->contains("MIDI Out device disconnected."));
        // Plugged in again so that the following tests can connect.
        QVERIFY(device_->plug());
    }

    // The changed values sit in a QHash, which has no defined order, so the order of the expected
    // messages can only come from the load itself. Controller numbers follow the six-per-filter
    // layout: 61 is the gain of LINE IN filter 10, 2 + 6 * 9 + 5.
    void loadSendsInKeyTableOrder_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<Values>("changed");
        QTest::addColumn<QList<QByteArray>>("expected");
        QTest::newRow("LINE IN: block, pregain, filter 1 type then Q, filter 10")
            << true
            << Values{{"checkBox2_F1_10_4", "70"},        {"checkBox2_F1_1_3", "10"},
                      {"comboBox2_F1_1", "Notch"},        {"horizontalSlider_line2_6_1", "95"},
                      {"verticalSlider_line2_5_1", "90"}, {"verticalSlider_line2_1_1", "100"}}
            << QList<QByteArray>{cc(0xBF, 1, 100), cc(0xBF, 18, 90), cc(0xBE, 1, 95),
                                 cc(0xBE, 3, 6),   cc(0xBE, 6, 10),  cc(0xBE, 61, 70)};
        // Controller 35 is expected before 32, so the order follows neither the controller numbers
        // nor the slider names. For filter 1 the base is 64, giving 65 for the type and 68 for Q.
        QTest::newRow("MIC IN: reverb before chorus, filter 1 type then Q")
            << false
            << Values{{"checkBox_F1_1_3", "10"},
                      {"comboBox_F1_1", "Notch"},
                      {"verticalSlider_line_3_1", "50"},
                      {"verticalSlider_line_4_1", "40"}}
            << QList<QByteArray>{cc(0xBF, 35, 40), cc(0xBF, 32, 50), cc(0xBE, 65, 6),
                                 cc(0xBE, 68, 10)};
        // The coarse handler raises the fine slider's floor to 24 first.
        QTest::newRow("LINE IN: coarse 0 with fine 10")
            << true << Values{{"checkBox2_F1_2_1", "0"}, {"checkBox2_F1_2_2", "10"}}
            << QList<QByteArray>{cc(0xBE, 10, 0), cc(0xBE, 11, 72), cc(0xBE, 10, 0),
                                 cc(0xBE, 11, 24)};
    }
    void loadSendsInKeyTableOrder() {
        QFETCH(bool, line);
        QFETCH(Values, changed);
        QFETCH(QList<QByteArray>, expected);
        connectDevice();
        // Group names and kinds are easy to mix up: LINE IN groups are "Preset1" and "Preset2",
        // MIC IN groups are "Preset2_1" and "Preset2_2", and loadPreset() takes the kind "Preset2"
        // without the underscore.
        const QString g = line ? "Preset" : "Preset2_";
        const QString kind = line ? "Preset" : "Preset2";
        QVERIFY(writeFile(presetFilePath(), presetGroupText(g + "1", "Base", line) +
                                                presetGroupText(g + "2", "Changed", line, changed))
                    .isEmpty());
        // Loading "Base" first brings the controls to known values and wipes out what the previous
        // row left. Its messages are then cleared, so only the keys that differ in "Changed" can
        // appear.
        window_->loadPreset("Base", kind);
        settle();
        device_->clearReceived();
        window_->loadPreset("Changed", kind);
        settle();
        QCOMPARE(hex(device_->messages()), hex(expected));
        // The file asks for 10, but the raised floor keeps the slider at 24, matching the last
        // message expected for this row.
        if (changed.contains("checkBox2_F1_2_2"))
            QCOMPARE(control<QSlider>("checkBox2_F1_2_2")->value(), 24);
        // Loading the same preset again sends nothing.
        device_->clearReceived();
        // The controls already hold these values, so nothing changes and nothing is sent. This
        // includes the row where the file says 10 and the slider stands at 24.
        window_->loadPreset("Changed", kind);
        settle();
        QCOMPARE(device_->messageCount(), 0);
    }

    void loadOfOneInputInsideALoadOfTheOther() {
        connectDevice();
        QVERIFY(
            writeFile(presetFilePath(),
                      presetGroupText("Preset1", "LineA", true, distinctValues(true, 1)) +
                          presetGroupText("Preset2", "LineB", true, distinctValues(true, 2)) +
                          presetGroupText("Preset2_1", "MicA", false, distinctValues(false, 1)) +
                          presetGroupText("Preset2_2", "MicB", false, distinctValues(false, 2)))
                .isEmpty());
        // The file was replaced behind the window's back, so the lists must be filled again before
        // the new names can be picked.
        window_->initPresetComboBox();
        box(true)->setCurrentText("LineA");
        box(false)->setCurrentText("MicA");
        settle();
        // Drops the lines of the two setup loads, so the check at the end sees only what the
        // overlapping loads wrote.
        trace_->clear();
        // The user picks a MIC IN preset while the LINE IN load is still
        // sending: the pick is handled in the pause of its first send.
        bool lineLoading = false;
        bool micStartedInside = false;
        auto* first = control<QSlider>(expectedLineKeys().first());
        QMetaObject::Connection nested;
        // The first slider to change during the load marks the moment when sending has begun. The
        // handler disconnects itself so that the pick happens only once.
        nested = connect(first, &QSlider::valueChanged, this, [&] {
            disconnect(nested);
            // A zero timer moves the pick out of the slider's signal and into the event loop, so
            // it runs when the load next processes events. The captured locals stay valid because
            // the timer fires while this function is still running.
            QTimer::singleShot(0, this, [&] {
                micStartedInside = lineLoading;
                box(false)->setCurrentText("MicB");
            });
        });
        lineLoading = true;
        box(true)->setCurrentText("LineB");
        // setCurrentText() returns when the LINE IN load is done. A pick handled only after that
        // would find the flag false, and micStartedInside would fail the test instead of letting
        // it pass without any overlap.
        lineLoading = false;
        disconnect(nested);
        settle();
        QVERIFY(micStartedInside);
        // Both inputs must end with their second preset in full, first on the page and then,
        // below, in the device.
        QCOMPARE(controlState(window_, true), loadedState(window_, true, distinctValues(true, 2)));
        QCOMPARE(controlState(window_, false),
                 loadedState(window_, false, distinctValues(false, 2)));
        QCOMPARE(deviceDisagreements(true), QStringList());
        QCOMPARE(deviceDisagreements(false), QStringList());
        // A load may be overtaken by a newer one of its own input, but here the two belong to
        // different inputs, so neither may give way.
        QCOMPARE(trace_->lines().filter("Preset load overtaken by a newer one:"), QStringList());
    }

    void nothingFoundSendsNothing() {
        connectDevice();
        QVERIFY(
            writeFile(presetFilePath(), presetGroupText("Preset2_1", "MicOnly", false)).isEmpty());
        // Clears whatever connecting has sent; the single check at the end then covers all the
        // attempts below.
        device_->clearReceived();
        window_->loadPreset("Nowhere", "Preset");
        // The preset exists, but as a MIC IN preset. Its group "Preset2_1" also begins with
        // "Preset", so a search by that prefix alone would wrongly match it.
        window_->loadPreset("MicOnly", "Preset");
        {
            // Default without its built-in preset in the file: a warning.
            ModalAnswerer answers;
            answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
            press("pushButton_default", answers);
            // The first dialog is the question answered with Yes, the second the warning. value(1)
            // returns a default record if the second never came, so the check fails without
            // reading past the end.
            QCOMPARE(answers.records().value(1).icon, QMessageBox::Warning);
        }
        QVERIFY(QFile::remove(presetFilePath()));
        // Now the name and kind fit, but the file itself is gone; this must be as silent as an
        // unknown name.
        window_->loadPreset("MicOnly", "Preset2");
        settle();
        QCOMPARE(device_->messageCount(), 0);
    }
};

// Provides main() with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(PresetRoadTest)

#include "tst_presetroad.moc"
