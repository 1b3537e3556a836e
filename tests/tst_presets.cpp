// The preset bars of both pages (lists, load, save, add, delete, Default)
// and the File menu's settings-file commands, on one window.

#include "app/mainwindow.h"
#include "presetexpectations.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "presetmodel/shippedpresets.h"
#include "support/modalanswerer.h"
#include "support/tracerecorder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The keys and values of one group as a fresh reader sees them on disk.
QHash<QString, QString> groupOnDisk(const QString& path, const QString& group) {
    // QSettings objects in one process share their parsed data per file path, so reading the
    // preset file itself could return what the window has in memory. A copy under a fresh random
    // name has no such cached data and is parsed from disk. If the preset file is missing or is a
    // folder, the copy fails and the reader finds no groups.
    const QString copy = path + ".check-" + QString::number(QRandomGenerator::global()->generate());
    QFile::copy(path, copy);
    QHash<QString, QString> values;
    {
        // The inner scope ends the reader before its file is removed. A group that is not there
        // gives an empty hash, so callers who look up "Name" in a deleted group get an empty
        // string rather than an error.
        QSettings settings(copy, QSettings::IniFormat);
        if (settings.childGroups().contains(group)) {
            settings.beginGroup(group);
            for (const QString& key : settings.childKeys())
                values[key] = settings.value(key).toString();
        }
    }
    // The copy lies beside the preset file, so it has to go: failedOpenKeepsPresetFile, for one,
    // expects the folder to hold nothing but Preset.ini.
    QFile::remove(copy);
    return values;
}

// Returns the group names in QSettings' sorted order and not in file order, so expectations have
// to be written sorted. In deleteRemovesEveryGroupOfTheName, "Factory_x" is last in the text but
// first in the result.
QStringList groupsOnDisk(const QString& path) {
    const QString copy = path + ".check-" + QString::number(QRandomGenerator::global()->generate());
    QFile::copy(path, copy);
    // The unnamed QSettings is gone at the end of this statement, before the copy is removed.
    QStringList groups = QSettings(copy, QSettings::IniFormat).childGroups();
    QFile::remove(copy);
    return groups;
}

// The result includes the fixed first entry "Current_Preset", so a list with one preset gives two
// texts.
QStringList items(QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// Types the path into Qt's own file dialog and accepts it (or cancels).
// selectFile() does not touch the name field while it has the focus, so the
// field is filled directly.
void answerFileDialog(ModalAnswerer& answers, const QString& path, bool accept = true) {
    // Only queues the reply. It must be called before the action is triggered, because the trigger
    // does not return until the modal dialog has been answered. The lambda captures the path by
    // value, since it runs after this function has returned.
    answers.answerWith([path, accept](QWidget* box) {
        auto* dialog = qobject_cast<QFileDialog*>(box);
        // A box of another kind is closed, so its modal loop ends and the test goes on to its
        // checks instead of hanging.
        if (!dialog) {
            box->close();
            return;
        }
        // For a cancelled dialog the path is ignored, which is why callers may pass an empty one.
        if (!accept) {
            dialog->reject();
            return;
        }
        // "fileNameEdit" is the object name of the name field inside Qt's own dialog widget, so
        // this works with the non-native dialog.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->setText(path);
        // accept() may open a box of its own (Qt's "replace?" question).
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

// Joins the boxes seen so far into one line for a failure message, for example "QMessageBox
// 'Error': text | ...".
QString describe(const QList<ModalAnswerer::Record>& records) {
    QStringList texts;
    for (const auto& r : records)
        texts << r.className + " '" + r.title + "': " + r.text;
    return texts.join(" | ");
}

} // namespace

// One window serves all tests, so control positions, list contents and currentSettingsFile carry
// over from one test to the next. A test therefore starts by writing its own preset file and
// rebuilding the lists, and compares controls either with a state taken just before the action or
// with a preset it has loaded itself. The folder and the trace are fresh for each test.
class PresetWindowTest : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> dir_;
    // Created in initTestCase and deleted in cleanupTestCase. The tests use it without a null
    // check, as they run between the two.
    MainWindow* window_ = nullptr;
    TraceRecorder* trace_ = nullptr;

    // Finds a control by object name and type. QVERIFY cannot be used here, because on failure it
    // expands to a plain return, which a function returning a pointer does not allow. qFatal stops
    // the run instead, so callers never get a null pointer.
    template <typename T> T* control(const char* name) const {
        T* found = window_->findChild<T*>(name);
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QComboBox* combo(const char* name) const { return control<QComboBox>(name); }
    // The button names do not follow one scheme. LINE IN has ad_preset_2, ed_preset_2,
    // save_pushButton and pushButton_default_6; MIC IN has ad_preset, ed_preset, save_pushButton2
    // and pushButton_default.
    QAbstractButton* button(const char* name) const { return control<QAbstractButton>(name); }
    QAction* action(const char* name) const { return control<QAction>(name); }
    QSlider* slider(const char* name) const { return control<QSlider>(name); }
    QCheckBox* check(const char* name) const { return control<QCheckBox>(name); }
    // Throughout the tests, line is true for LINE IN and false for MIC IN. The suffixes mislead:
    // the list ending in "_line2" belongs to MIC IN, while the sliders named
    // "verticalSlider_line2_..." belong to LINE IN.
    QComboBox* box(bool line) const {
        return line ? combo("preset_comboBox_line") : combo("preset_comboBox_line2");
    }
    QString path() const { return presetFilePath(); }

    // Writes the preset file and rebuilds both lists from it, as File > Open does.
    void usePresetFile(const QByteArray& text) {
        // writeFile returns an error text that is empty on success. A failing QVERIFY leaves just
        // this helper and not the calling test, so the test goes on with the failure already
        // recorded.
        QVERIFY(writeFile(path(), text).isEmpty());
        // The lists are not tied to the file; without this call they would still show the previous
        // test's presets. Afterwards "Current_Preset" is selected in both.
        window_->initPresetComboBox();
    }

    // click() returns after the button's handler has finished, including the modal boxes it opens,
    // so the replies must be queued beforehand and in the order of the boxes. pending() being 0
    // shows that each expected box did open. Tests that expect no box pass an answerer with
    // nothing queued.
    void clickAndAnswer(QAbstractButton* button, ModalAnswerer& answers) {
        button->click();
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
    }

private slots:
    void initTestCase() {
        // Built once for the whole class (construction paces its sends), on a
        // folder without a preset file.
        dir_.reset(new QTemporaryDir);
        // The base folder has to be set before the window is built, because construction already
        // looks for the preset file there.
        setPresetBaseFolderForTesting(dir_->path());
        trace_ = new TraceRecorder;
        window_ = new MainWindow;
    }
    void cleanupTestCase() {
        // The window goes first, so the recorder is still there for whatever the window's
        // destruction writes to the trace.
        delete window_;
        delete trace_;
        setPresetBaseFolderForTesting(QString());
    }
    void init() {
        // reset() takes the new folder before it destroys the old one, and destroying a
        // QTemporaryDir deletes its contents. The previous test's files last until this point, and
        // the base folder must be pointed at the new path at once.
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        setPresetBaseFolderForTesting(dir_->path());
        // Lets the tests count trace lines without those of earlier tests or of the window's
        // construction.
        trace_->clear();
    }

    void missingFileAtStartGivesCurrentPreset() {
        // The window was built without a preset file: both lists still begin
        // with "Current_Preset", and Add works.
        QCOMPARE(items(box(true)).value(0), QString("Current_Preset"));
        QCOMPARE(items(box(false)).value(0), QString("Current_Preset"));
        window_->initPresetComboBox();
        // After a rebuild without a file, nothing but the fixed entry is left. The checks above
        // look just at the first entry.
        QCOMPARE(items(box(true)), QStringList{"Current_Preset"});
        QCOMPARE(items(box(false)), QStringList{"Current_Preset"});
        // One call rebuilds both lists but reports the missing file once, not once per list.
        QCOMPARE(trace_->lines().filter("Error: Configuration file does not exist at").size(), 1);
        ModalAnswerer answers;
        answers.answerInput("First");
        clickAndAnswer(button("ad_preset_2"), answers);
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "First"}));
        // Add creates the file when there is none, and numbering begins at 1.
        QCOMPARE(groupsOnDisk(path()), QStringList{"Preset1"});
    }

    void addWritesNextGroup_data() {
        QTest::addColumn<bool>("line");
        QTest::newRow("LINE IN") << true;
        QTest::newRow("MIC IN") << false;
    }
    void addWritesNextGroup() {
        QFETCH(bool, line);
        // The two prefixes are easily confused. LINE IN groups are "Preset" plus a number, MIC IN
        // groups "Preset2_" plus a number. "Preset2" is therefore LINE IN's second group, and
        // "Preset2_1" is MIC IN's first.
        const QString g = line ? "Preset" : "Preset2_";
        usePresetFile(presetGroupText(g + "1", "A", line) + presetGroupText(g + "2", "B", line));
        ModalAnswerer answers;
        answers.answerInput("C");
        clickAndAnswer(line ? button("ad_preset_2") : button("ad_preset"), answers);
        const auto record = answers.records().value(0);
        QCOMPARE(record.title, QString(line ? "Add Line Preset" : "Add Mic Preset"));
        QCOMPARE(record.text, QString("New Preset Name:"));
        // The name dialog must belong to the main window, not to some inner widget.
        QCOMPARE(record.parent.data(), static_cast<QWidget*>(window_));

        QCOMPARE(items(box(line)), (QStringList{"Current_Preset", "A", "B", "C"}));
        QCOMPARE(box(line)->currentText(), QString("C"));
        // The group after the list's last, with "Name" and every key of the input.
        const QHash<QString, QString> stored = groupOnDisk(path(), g + "3");
        QCOMPARE(stored.value("Name"), QString("C"));
        // 81 keys for LINE IN and 86 for MIC IN, plus "Name", make 82 and 87. An exact count also
        // catches keys of the other input written by mistake.
        QCOMPARE(stored.size(), (line ? 81 : 86) + 1);
        // The two lists run in parallel: values[i] is what a new preset stores under keys[i].
        const QStringList keys = expectedKeys(line);
        const QStringList values = expectedNewValues(line);
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(stored.value(keys[i]), values[i]);
        // Looks at the raw text, since QSettings would also read back escaped or quoted spellings.
        // For LINE IN the file must hold the very lines "[Preset3]" and "Name=C".
        const QList<QByteArray> lines = readFile(path()).split('\n');
        QVERIFY(lines.contains("[" + g.toUtf8() + "3]"));
        QVERIFY(lines.contains("Name=C"));
        // Selecting it loaded it: filters 4 to 10 off, the chorus delay held at 25.
        QCOMPARE(controlState(window_, line), loadedState(window_, line, {}));
        if (!line)
            QCOMPARE(slider("verticalSlider_line_3_3")->value(), 25);
        // The filter boxes are named "checkBox2_F1_n" on LINE IN and "checkBox_F1_n" on MIC IN.
        // Filter 4 is the first of those that a new preset leaves off.
        QVERIFY(!window_->findChild<QCheckBox*>(line ? "checkBox2_F1_4" : "checkBox_F1_4")
                     ->isChecked());
    }

    void addRefusesListedNames_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("name");
        QTest::newRow("LINE IN, own list") << true << "L";
        QTest::newRow("LINE IN, MIC IN's list") << true << "M";
        QTest::newRow("MIC IN, LINE IN's list") << false << "L";
        QTest::newRow("MIC IN, Current_Preset") << false << "Current_Preset";
    }
    // Add compares the name with both lists and with the fixed entry, though "Current_Preset" is
    // stored in no group. Save is less strict: saveRenamesOrKeeps lets a LINE IN preset take a
    // name of MIC IN's.
    void addRefusesListedNames() {
        QFETCH(bool, line);
        QFETCH(QString, name);
        usePresetFile("[Preset1]\nName=L\n[Preset2_1]\nName=M\n");
        const QByteArray before = readFile(path());
        ModalAnswerer answers;
        // Two boxes in a row: the name dialog, then the notice that the name exists.
        answers.answerInput(name).answer(QMessageBox::Ok);
        clickAndAnswer(line ? button("ad_preset_2") : button("ad_preset"), answers);
        QCOMPARE(answers.records().value(1).title, QString("Preset Exists"));
        QCOMPARE(readFile(path()), before);
        // Each list holds "Current_Preset" and one preset, so the count is 2 whichever input the
        // row uses.
        QCOMPARE(box(line)->count(), 2);
    }

    void coarseZeroHoldsFineAt24() {
        usePresetFile(presetGroupText("Preset1", "Low", true,
                                      {{"checkBox2_F1_1_1", "0"}, {"checkBox2_F1_1_2", "10"}}));
        // Selecting an entry is what loads it; there is no separate load button to press.
        box(true)->setCurrentText("Low");
        QCOMPARE(slider("checkBox2_F1_1_1")->value(), 0);
        // The stored fine value is 10, but with coarse at 0 the slider ends at 24. Coarse itself
        // stays at the stored 0, so it is the fine value that gives way.
        QCOMPARE(slider("checkBox2_F1_1_2")->value(), 24);
    }

    void loadFindingNothingChangesNothing_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removeFile");
        QTest::newRow("no group holds it") << true << "Nowhere" << false;
        QTest::newRow("only the other input has it") << true << "MicOnly" << false;
        QTest::newRow("MIC IN: only LINE IN has it") << false << "LineOnly" << false;
        QTest::newRow("no preset file") << false << "MicOnly" << true;
    }
    void loadFindingNothingChangesNothing() {
        QFETCH(bool, line);
        QFETCH(QString, name);
        QFETCH(bool, removeFile);
        // The values of both presets differ from a new preset's, so a load that took the wrong
        // group would show in the controls.
        usePresetFile(presetGroupText("Preset2_1", "MicOnly", false, distinctValues(false, 1)) +
                      presetGroupText("Preset1", "LineOnly", true, distinctValues(true, 1)));
        // Removed after the lists were built, so the entry is still listed while the file behind
        // it is gone.
        if (removeFile)
            QVERIFY(QFile::remove(path()));
        // Both inputs are recorded, because a load under the wrong prefix could move the other
        // page's controls.
        const QStringList lineBefore = controlState(window_, true);
        const QStringList micBefore = controlState(window_, false);
        trace_->clear();
        // Calls the load directly, so the name need not be in the list. The second argument is
        // "Preset" for LINE IN and "Preset2", without the underscore, for MIC IN.
        window_->loadPreset(name, line ? "Preset" : "Preset2");
        QCOMPARE(controlState(window_, true), lineBefore);
        QCOMPARE(controlState(window_, false), micBefore);
        QCOMPARE(trace_->lines().filter("Preset not found, nothing loaded:").size(), 1);
    }

    // "shown" is the selected entry and "builtin" the name of the factory copy that Default must
    // load for it. Entries without a copy of their own lead to lindf on LINE IN and micdf on MIC
    // IN, as the rows for "Current_Preset" and "Mine" show.
    void defaultLoadsFactoryCopy_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("builtin");
        QTest::newRow("LINE IN Reverb1") << true << "Reverb1"
                                         << "linre";
        QTest::newRow("LINE IN EQ1_3") << true << "EQ1_3"
                                       << "lineq";
        QTest::newRow("LINE IN Current_Preset") << true << "Current_Preset"
                                                << "lindf";
        QTest::newRow("LINE IN, a user preset named lindf") << true << "lindf"
                                                            << "lindf";
        QTest::newRow("MIC IN Chorus1") << false << "Chorus1"
                                        << "micch";
        QTest::newRow("MIC IN Chorus_Reverb") << false << "Chorus_Reverb"
                                              << "miccb";
        QTest::newRow("MIC IN Reverb2") << false << "Reverb2"
                                        << "micre";
        QTest::newRow("MIC IN other") << false << "Mine"
                                      << "micdf";
    }
    void defaultLoadsFactoryCopy() {
        QFETCH(bool, line);
        QFETCH(QString, shown);
        QFETCH(QString, builtin);
        QString error;
        QVERIFY(writeShippedPresetFile(path(), &error));
        // User presets that would shadow the factory copies if looked up first.
        QFile file(path());
        QVERIFY(file.open(QIODevice::Append));
        // The leading newline keeps the first appended group header on a line of its own, however
        // the shipped file ends. "Preset2_0" also provides the "Mine" entry that the last row
        // selects.
        file.write("\n" + presetGroupText("Preset0", "lindf", true, distinctValues(true, 1)) +
                   presetGroupText("Preset2_0", "Mine", false, distinctValues(false, 1)));
        file.close();
        // The file was written without the window's knowledge, so the lists must be rebuilt before
        // an entry can be selected.
        window_->initPresetComboBox();
        box(line)->setCurrentText(shown);
        // A combo box that is not editable ignores setCurrentText() for a text it does not hold.
        // This check makes a missing entry fail here instead of testing Default on the wrong one.
        QCOMPARE(box(line)->currentText(), shown);
        QSettings settings(path(), QSettings::IniFormat);
        const QHash<QString, QString> factory = groupOnDisk(path(), "Factory_" + builtin);
        // An empty hash would make loadedState describe a preset without stored values, and the
        // comparison below could then pass or fail for the wrong reason.
        QVERIFY(!factory.isEmpty());
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes);
        clickAndAnswer(line ? button("pushButton_default_6") : button("pushButton_default"),
                       answers);
        QCOMPARE(answers.records().value(0).title, QString("Reset to Default"));
        QCOMPARE(answers.records().value(0).text,
                 QString("Do you want to reset to the default values?"));
        QCOMPARE(controlState(window_, line), loadedState(window_, line, factory));
        // Default changes the controls but leaves the selection alone, even where the values now
        // come from another preset.
        QCOMPARE(box(line)->currentText(), shown);
    }

    void defaultFindsBuiltInUnderTheOtherPrefix_data() {
        QTest::addColumn<bool>("line");
        QTest::newRow("LINE IN lindf in a MIC IN group") << true;
        QTest::newRow("MIC IN micdf in a LINE IN group") << false;
    }
    void defaultFindsBuiltInUnderTheOtherPrefix() {
        QFETCH(bool, line);
        // Each built-in lives in a group named like the other input's, with
        // its own input's keys; a group of the same name without them comes
        // first and is passed over.
        usePresetFile("[Preset2_1]\nName=lindf\n[Preset1]\nName=micdf\n" +
                      presetGroupText("Preset2_9", "lindf", true, distinctValues(true, 1)) +
                      presetGroupText("Preset9", "micdf", false, distinctValues(false, 1)));
        // With "Current_Preset" selected, Default looks for lindf on LINE IN or micdf on MIC IN.
        box(line)->setCurrentText("Current_Preset");
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes);
        clickAndAnswer(line ? button("pushButton_default_6") : button("pushButton_default"),
                       answers);
        QCOMPARE(answers.records().size(), 1); // the question, no warning
        QCOMPARE(controlState(window_, line), loadedState(window_, line, distinctValues(line, 1)));
        // A list load keeps to the input's own groups.
        const QStringList before = controlState(window_, !line);
        // In the LINE IN row this asks MIC IN for "micdf", which exists just in Preset1 and
        // Preset9, both LINE IN groups by their prefix. Default may cross the prefixes, but a load
        // from the list may not, so nothing moves.
        window_->loadPreset(line ? "micdf" : "lindf", line ? "Preset2" : "Preset");
        QCOMPARE(controlState(window_, !line), before);
    }

    // "Current_Preset" is selected, so Default needs lindf. The file holds one user preset named
    // Reverb1, which must not stand in for it. The warning names the missing copy, and the
    // controls keep their values.
    void defaultWithoutFactoryCopyWarns() {
        usePresetFile(presetGroupText("Preset1", "Reverb1", true));
        const QStringList before = controlState(window_, true);
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        clickAndAnswer(button("pushButton_default_6"), answers);
        const auto warning = answers.records().value(1);
        QCOMPARE(warning.icon, QMessageBox::Warning);
        QVERIFY(warning.text.contains("lindf"));
        QCOMPARE(controlState(window_, true), before);
    }

    void otherInputsGroupUntouched() {
        // "Preset1" sorts before "Preset2_1": a lookup by name alone would
        // give MIC IN the LINE IN preset.
        usePresetFile(presetGroupText("Preset1", "X", true, distinctValues(true, 1)) +
                      presetGroupText("Preset2_1", "X", false, distinctValues(false, 2)));
        // MIC IN's preset carries value set 2 and LINE IN's of the same name set 1, so the
        // comparison below tells which group was read.
        box(false)->setCurrentText("X");
        QCOMPARE(controlState(window_, false),
                 loadedState(window_, false, distinctValues(false, 2)));
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        clickAndAnswer(button("ed_preset"), answers);
        // The box titles differ between the pages: MIC IN says "Delete Successful", LINE IN
        // "Deletion Successful". They are compared exactly, so one cannot be copied to the other.
        QCOMPARE(answers.records().value(1).title, QString("Delete Successful"));
        QCOMPARE(groupsOnDisk(path()), QStringList{"Preset1"});
        QCOMPARE(groupOnDisk(path(), "Preset1").value("Name"), QString("X"));
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "X"}));
        QCOMPARE(items(box(false)), QStringList{"Current_Preset"});
    }

    void deleteRemovesEveryGroupOfTheName() {
        // The name D is in two LINE IN groups, in one MIC IN group and in a factory group.
        // Deleting it on the LINE IN page must remove Preset3 and Preset10 and leave the other
        // two.
        usePresetFile("[Preset3]\nName=D\n[Preset10]\nName=D\n[Preset2_1]\nName=D\n"
                      "[Preset4]\nName=E\n[Factory_x]\nName=D\n");
        // D is listed once, although two groups hold it. The expected order is that of the numbers
        // 3, 4 and 10, with D at its highest: E from Preset4 comes before D from Preset10.
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "E", "D"}));
        box(true)->setCurrentText("D");
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        clickAndAnswer(button("ed_preset_2"), answers);
        QCOMPARE(answers.records().value(0).title, QString("Delete Line Preset"));
        QCOMPARE(answers.records().value(0).text,
                 QString("Are you sure you want to delete the preset 'D'?"));
        QCOMPARE(answers.records().value(1).title, QString("Deletion Successful"));
        QCOMPARE(groupsOnDisk(path()), (QStringList{"Factory_x", "Preset2_1", "Preset4"}));
        window_->initPresetComboBox(); // as after a restart
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "E"}));
    }

    // The next entry takes the place of the deleted one; when the last is deleted, the one before
    // it does. The list is A, B, C, so deleting B leads to C and deleting C leads to B.
    void deleteSelectsAndLoadsNeighbour_data() {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QString>("neighbour");
        QTest::newRow("middle entry") << "B"
                                      << "C";
        QTest::newRow("last entry") << "C"
                                    << "B";
    }
    void deleteSelectsAndLoadsNeighbour() {
        QFETCH(QString, deleted);
        QFETCH(QString, neighbour);
        // A, B and C differ in their values: A has a new preset's, B set 1 and C set 2. Comparing
        // the controls shows that the neighbour was loaded and not merely selected.
        usePresetFile(presetGroupText("Preset1", "A", true) +
                      presetGroupText("Preset2", "B", true, distinctValues(true, 1)) +
                      presetGroupText("Preset3", "C", true, distinctValues(true, 2)));
        box(true)->setCurrentText(deleted);
        ModalAnswerer answers;
        answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        clickAndAnswer(button("ed_preset_2"), answers);
        QCOMPARE(box(true)->currentText(), neighbour);
        QCOMPARE(controlState(window_, true),
                 loadedState(window_, true, distinctValues(true, neighbour == "B" ? 1 : 2)));
    }

    void deleteAskedNoOrOnCurrentPresetDoesNothing() {
        usePresetFile("[Preset1]\nName=A\n");
        const QByteArray before = readFile(path());
        {
            // Nothing is queued, because no box may open: the fixed entry has no group to delete,
            // so Delete does not even ask.
            ModalAnswerer none;
            clickAndAnswer(button("ed_preset_2"), none); // "Current_Preset" selected
            QVERIFY(none.records().isEmpty());
        }
        box(true)->setCurrentText("A");
        {
            ModalAnswerer no;
            no.answer(QMessageBox::No);
            clickAndAnswer(button("ed_preset_2"), no);
        }
        QCOMPARE(readFile(path()), before);
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A"}));
    }

    // List positions and group numbers agree until a preset is deleted. With B gone, C is the
    // second entry but still in Preset3. The test follows Add, Save and a rebuild through that
    // state, where taking a position for a number would overwrite or miss a group.
    void numberingAfterDeleteSurvivesRestart() {
        usePresetFile(presetGroupText("Preset1", "A", true) +
                      presetGroupText("Preset2", "B", true) +
                      presetGroupText("Preset3", "C", true, distinctValues(true, 1)));
        box(true)->setCurrentText("B");
        {
            ModalAnswerer del;
            del.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
            clickAndAnswer(button("ed_preset_2"), del);
        }
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A", "C"}));
        // Add takes a number above every other (position 3 is C's group).
        {
            // Two presets are left, so counting them would give the number 3 and overwrite C. The
            // highest number in use is 3, so D goes to Preset4.
            ModalAnswerer add;
            add.answerInput("D");
            clickAndAnswer(button("ad_preset_2"), add);
        }
        QCOMPARE(groupOnDisk(path(), "Preset3").value("Name"), QString("C"));
        QCOMPARE(groupOnDisk(path(), "Preset4").value("Name"), QString("D"));
        // Save writes the group that holds the entry (position 2 is no group now).
        box(true)->setCurrentText("C");
        // 100 is a value that C does not have yet. It is set after C was selected, as the
        // selection loads the stored values into the sliders.
        slider("verticalSlider_line2_1_1")->setValue(100);
        {
            ModalAnswerer save;
            save.answerInput("C");
            clickAndAnswer(button("save_pushButton"), save);
        }
        // Saving the second entry must not bring Preset2 back.
        QCOMPARE(groupsOnDisk(path()), (QStringList{"Preset1", "Preset3", "Preset4"}));
        QCOMPARE(groupOnDisk(path(), "Preset3").value("verticalSlider_line2_1_1"), QString("100"));
        // After a restart every entry loads its own values.
        window_->initPresetComboBox();
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A", "C", "D"}));
        // D must load a new preset's values. When it was added, C was selected and its values were
        // in the controls, so this also shows that Add stores fixed starting values and not the
        // current ones.
        box(true)->setCurrentText("D");
        QCOMPARE(controlState(window_, true), loadedState(window_, true, {}));
        box(true)->setCurrentText("C");
        QCOMPARE(slider("verticalSlider_line2_1_1")->value(), 100);
    }

    // "entries" is the LINE IN list expected afterwards, "groupName" the name then stored in
    // Preset1, and "warned" whether the entered name is refused with a second box.
    void saveRenamesOrKeeps_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<bool>("warned");
        QTest::newRow("name unchanged")
            << "A" << QStringList{"Current_Preset", "A", "B"} << "A" << false;
        QTest::newRow("new name") << "Z" << QStringList{"Current_Preset", "Z", "B"} << "Z" << false;
        // B is another entry of the same list, so the name is refused. The next row shows that the
        // comparison respects case: "b" is accepted beside "B".
        QTest::newRow("another entry's name")
            << "B" << QStringList{"Current_Preset", "A", "B"} << "A" << true;
        QTest::newRow("differs only in case")
            << "b" << QStringList{"Current_Preset", "b", "B"} << "b" << false;
        QTest::newRow("MIC IN's name is allowed")
            << "M" << QStringList{"Current_Preset", "M", "B"} << "M" << false;
    }
    void saveRenamesOrKeeps() {
        QFETCH(QString, entered);
        QFETCH(QStringList, entries);
        QFETCH(QString, groupName);
        QFETCH(bool, warned);
        usePresetFile(presetGroupText("Preset1", "A", true) +
                      presetGroupText("Preset2", "B", true) + "[Preset2_1]\nName=M\n");
        box(true)->setCurrentText("A");
        // Marks whether the save took place. The stored value is 3, as in any new preset; a save
        // writes 9.
        slider("verticalSlider_line2_1_2")->setValue(9);
        ModalAnswerer answers;
        answers.answerInput(entered);
        if (warned)
            answers.answer(QMessageBox::Ok);
        clickAndAnswer(button("save_pushButton"), answers);
        QCOMPARE(answers.records().value(0).title, QString("Save Preset"));
        QCOMPARE(answers.records().value(0).text, QString("Preset Name:"));
        // One record for the name dialog and, if the name is refused, one for the warning.
        QCOMPARE(answers.records().size(), warned ? 2 : 1);
        QCOMPARE(items(box(true)), entries);
        const QHash<QString, QString> stored = groupOnDisk(path(), "Preset1");
        QCOMPARE(stored.value("Name"), groupName);
        // A refused name stops the whole save. The slider's new value is not stored under the old
        // name either, so the file still holds 3.
        QCOMPARE(stored.value("verticalSlider_line2_1_2"), QString(warned ? "3" : "9"));
        QCOMPARE(groupOnDisk(path(), "Preset2_1").value("Name"), QString("M"));
    }

    // Three ways for Save to write nothing: the fixed entry is selected and no dialog opens, the
    // dialog is cancelled, or an empty name is accepted. The bytes of the file are compared once,
    // after all three.
    void saveOnCurrentPresetOrCancelledDoesNothing() {
        usePresetFile("[Preset1]\nName=A\n");
        const QByteArray before = readFile(path());
        {
            ModalAnswerer none;
            clickAndAnswer(button("save_pushButton2"), none);
            QVERIFY(none.records().isEmpty());
        }
        box(true)->setCurrentText("A");
        {
            ModalAnswerer cancel;
            cancel.answerInput("New", false);
            clickAndAnswer(button("save_pushButton"), cancel);
        }
        {
            ModalAnswerer empty;
            empty.answerInput("");
            clickAndAnswer(button("save_pushButton"), empty);
        }
        QCOMPARE(readFile(path()), before);
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A"}));
    }

    void loadAndSaveTraceLines() {
        usePresetFile(presetGroupText("Preset1", "A", true, distinctValues(true, 1)) +
                      "[Preset2_1]\nName=M\n");
        // usePresetFile may have added lines of its own; from here on the trace holds just those
        // of the selection.
        trace_->clear();
        box(true)->setCurrentText("A");
        QStringList lines = trace_->lines();
        // The first line is the entry's name with quotation marks around it, as the trace writes a
        // string.
        QCOMPARE(lines.value(0), QString("\"A\""));
        QCOMPARE(lines.count("findGroupNameForPresetName(settings,PresetName) \"Preset1\""), 1);
        {
            ModalAnswerer answers;
            answers.answerInput("Z");
            trace_->clear();
            clickAndAnswer(button("save_pushButton"), answers);
        }
        lines = trace_->lines();
        // indexOf gives -1 for a missing line. With saving at 0 or more and renamed greater than
        // that, both lines are known to be there and in this order.
        const int saving = lines.indexOf("Saving to Preset group.");
        const int renamed = lines.indexOf("newPresetName: \"Z\" \"A\"");
        QVERIFY2(saving >= 0 && renamed > saving, qPrintable(lines.join(" | ")));
        // "end" must close the trace, after the lines of the load that the rename sets off.
        QCOMPARE(lines.lastIndexOf("end"), lines.size() - 1);
        // The rename's load: the entry's text changed to the new name.
        QVERIFY(lines.contains("\"Z\""));
        {
            ModalAnswerer answers;
            answers.answerInput("M2");
            box(false)->setCurrentText("M");
            // Selecting M has already loaded it; clearing here keeps those lines out of the counts
            // for the save.
            trace_->clear();
            clickAndAnswer(button("save_pushButton2"), answers);
        }
        lines = trace_->lines();
        QVERIFY2(lines.contains("Saving to Preset2 group."), qPrintable(lines.join(" | ")));
        // The pages trace differently: a rename on MIC IN writes no "newPresetName:" line, while
        // LINE IN does.
        QVERIFY(lines.filter("newPresetName:").isEmpty());
        QCOMPARE(lines.count("end"), 1);
        {
            ModalAnswerer answers;
            // A cancelled dialog still ends with "end" but never reaches the line that announces
            // the save.
            answers.answerInput("X", false);
            trace_->clear();
            clickAndAnswer(button("save_pushButton"), answers);
        }
        QCOMPARE(trace_->lines().filter("Saving to").size(), 0);
        QCOMPARE(trace_->count("end"), 1);
        trace_->clear();
        // With a null list the function reports the error and returns at once, so not even "end"
        // follows.
        window_->savePresetWithName("Preset", nullptr);
        QCOMPARE(trace_->lines(), QStringList{"Error: ComboBox pointer is null!"});
    }

    void unwritablePresetFile_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("warningTitle");
        QTest::newRow("Add") << "add"
                             << "Add Failed";
        QTest::newRow("Delete") << "delete"
                                << "Deletion Failed";
        QTest::newRow("Save") << "save"
                              << "Save Failed";
        QTest::newRow("MIC IN Delete") << "delete mic"
                                       << "Delete Failed";
    }
    void unwritablePresetFile() {
        QFETCH(QString, operation);
        QFETCH(QString, warningTitle);
        // Of the four operations, "delete mic" alone works on the MIC IN page.
        const bool line = !operation.endsWith("mic");
        // Both inputs hold a preset named A, so the same selection and the same expected list
        // serve each row.
        usePresetFile("[Preset1]\nName=A\n[Preset2_1]\nName=A\n");
        box(line)->setCurrentText("A");
        // Root ignores permissions: a directory in the file's place.
        QVERIFY(QFile::remove(path()));
        // Selecting A came first, while the file could still be read. From here a write cannot
        // replace the path, whatever rights the user has.
        QVERIFY(QDir().mkpath(path()));
        ModalAnswerer answers;
        QAbstractButton* pressed = nullptr;
        if (operation == "add") {
            answers.answerInput("N");
            pressed = button("ad_preset_2");
        } else if (operation == "save") {
            answers.answerInput("Renamed");
            pressed = button("save_pushButton");
        } else {
            answers.answer(QMessageBox::Yes);
            pressed = line ? button("ed_preset_2") : button("ed_preset");
        }
        // The second reply is for the warning. For Delete it takes the place that the success box
        // would have, so the checks below look at icon and title to tell them apart.
        answers.answer(QMessageBox::Ok);
        clickAndAnswer(pressed, answers);
        const auto last = answers.records().value(1);
        QCOMPARE(last.icon, QMessageBox::Warning);
        QCOMPARE(last.title, warningTitle);
        QVERIFY2(last.text.contains("could not be written"), qPrintable(last.text));
        QCOMPARE(answers.records().size(), 2); // and no success box
        // The lists must not run ahead of the file: after a failed write the new, renamed or
        // deleted entry may not show in them, and A stays selected.
        QCOMPARE(items(box(line)), (QStringList{"Current_Preset", "A"}));
        QCOMPARE(box(line)->currentText(), QString("A"));
        QVERIFY(QFileInfo(path()).isDir());
    }

    // For Delete no group is left, and the name read from the missing Preset1 is empty.
    void writesDoNotNeedTheTemporaryFolder_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("groups"); // on disk afterwards
        QTest::addColumn<QString>("name");       // of group Preset1 afterwards
        QTest::newRow("Add") << "add" << QStringList{"Preset1", "Preset2"} << "A";
        QTest::newRow("Save") << "save" << QStringList{"Preset1"} << "Renamed";
        QTest::newRow("Delete") << "delete" << QStringList{} << "";
    }
    void writesDoNotNeedTheTemporaryFolder() {
        QFETCH(QString, operation);
        QFETCH(QStringList, groups);
        QFETCH(QString, name);
        usePresetFile("[Preset1]\nName=A\n");
        box(true)->setCurrentText("A");
        // A temporary folder that exists but where no file can be made, for root too.
        const EnvironmentOverride tmp("TMPDIR", "/proc");
        ModalAnswerer answers;
        QAbstractButton* pressed = nullptr;
        if (operation == "add") {
            answers.answerInput("N");
            pressed = button("ad_preset_2");
        } else if (operation == "save") {
            answers.answerInput("Renamed");
            pressed = button("save_pushButton");
        } else {
            // Just Delete shows a box after a success. Add and Save are done once their name
            // dialog is answered, so they have one reply queued.
            answers.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
            pressed = button("ed_preset_2");
        }
        clickAndAnswer(pressed, answers);
        // The title of the success box is not checked here; it is enough that no box is a warning
        // and that the file has the expected contents.
        for (const auto& record : answers.records())
            QVERIFY2(record.icon != QMessageBox::Warning, qPrintable(record.text));
        QCOMPARE(groupsOnDisk(path()), groups);
        QCOMPARE(groupOnDisk(path(), "Preset1").value("Name"), name);
    }

    void listingRemovesLeftoverWorkingCopies() {
        // As at start-up: the copy a killed panel's write left goes.
        QVERIFY(writeFile(path(), "[Preset1]\nName=A\n").isEmpty());
        // The name starts with the prefix that working copies have, and the file lies in the
        // folder where they are made. Without both, the rebuild would have no reason to take it
        // for a leftover.
        const QString copy = presetWorkFolderPath(path()) + "/" + PresetWorkingCopy::namePrefix() +
                             "4242-aBcDeF.ini";
        QVERIFY(writeFile(copy, "[Preset1]\nName=A\n").isEmpty());
        window_->initPresetComboBox();
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A"}));
    }

    // The rows differ in the path by which each panel reaches the same file. If the two panels
    // derived different locks from their different paths, they could write at once and lose
    // presets, which the links are there to show.
    void twoPanelsAddingAtOnceKeepEveryPreset_data() {
        QTest::addColumn<bool>("linked"); // each panel reaches the file through a link of its own
        QTest::addColumn<bool>("linkedFolder"); // B's through a relative link in a linked folder
        QTest::newRow("one preset file") << false << false;
        QTest::newRow("two links to one file") << true << false;
        QTest::newRow("a link, and a relative link in a linked folder") << true << true;
    }
    void twoPanelsAddingAtOnceKeepEveryPreset() {
        QFETCH(bool, linked);
        QFETCH(bool, linkedFolder);
        usePresetFile("[Preset1]\nName=First\n");
        // Linked: the panels' folders are a and b, and each one's preset
        // file is a link to this test's preset file.
        QHash<QString, QString> folders = {{"A", dir_->path()}, {"B", dir_->path()}};
        if (linked) {
            // The prefix is both the start of the names a panel adds and the key to its folder:
            // "A" adds A0, A1 and so on, from folder a.
            for (const QString prefix : {"A", "B"}) {
                folders[prefix] = dir_->path() + "/" + prefix.toLower();
                if (linkedFolder && prefix == QLatin1String("B")) {
                    // B's folder is b/x, whose Preset_config leads to
                    // shelf/deep; the Preset.ini there leads two folders up
                    // from shelf/deep to this test's preset file (two
                    // folders up from b/x/Preset_config is b).
                    folders[prefix] = dir_->path() + "/b/x";
                    const QString shelf = dir_->path() + "/shelf/deep";
                    QVERIFY(QDir().mkpath(shelf));
                    QVERIFY(QDir().mkpath(folders[prefix]));
                    // The text of a link counts from the folder that holds the link. From b/x,
                    // "../../shelf/deep" leads up to this test's folder and down to shelf/deep.
                    QCOMPARE(::symlink(
                                 "../../shelf/deep",
                                 QFile::encodeName(folders[prefix] + "/Preset_config").constData()),
                             0);
                    // Counted from shelf/deep, this ends at Preset_config/Preset.ini in the test's
                    // folder, the real file. Counted from the path as typed, it would end at
                    // b/Preset_config/Preset.ini, which does not exist.
                    QCOMPARE(::symlink("../../Preset_config/Preset.ini",
                                       QFile::encodeName(shelf + "/Preset.ini").constData()),
                             0);
                    // Makes sure that the system follows the chain to the right file before the
                    // panels rely on it.
                    QCOMPARE(readFile(folders[prefix] + "/Preset_config/Preset.ini"),
                             readFile(path()));
                    continue;
                }
                // Each panel looks for Preset_config/Preset.ini below its own base folder, so the
                // link has to have just that place and name.
                const QString link = folders[prefix] + "/Preset_config/Preset.ini";
                QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
                QVERIFY(QFile::link(path(), link));
            }
        }
        const int count = 40;
        const QString go = dir_->path() + "/go";
        QList<QProcess*> panels;
        // A failing QVERIFY or QCOMPARE returns from the test early. The guard then still ends and
        // deletes the child processes, and it does the same for those that have already finished.
        auto cleanup = qScopeGuard([&] {
            for (QProcess* panel : panels) {
                panel->kill();
                panel->waitForFinished();
                delete panel;
            }
        });
        // Both panels are started before either is waited for, so their slow window construction
        // overlaps.
        for (const QString prefix : {"A", "B"}) {
            auto* panel = new QProcess;
            panels << panel;
            panel->setProcessChannelMode(QProcess::SeparateChannels);
            panel->setStandardErrorFile(QProcess::nullDevice());
            // The test binary starts itself. The four arguments after the flag are read by
            // position in addPresetsAsAnotherPanel: folder, name prefix, count and go file.
            panel->start(QCoreApplication::applicationFilePath(),
                         {"--add-presets", folders[prefix], prefix, QString::number(count), go});
        }
        for (QProcess* panel : panels) {
            // Waits for a whole line, since a read may deliver part of one. The two minutes leave
            // room for building a window on a slow machine.
            while (!panel->canReadLine())
                QVERIFY2(panel->waitForReadyRead(120000), qPrintable(panel->errorString()));
            QCOMPARE(panel->readLine().trimmed(), QByteArray("ready"));
        }
        // Written when both panels are ready. Each polls for this file, so they begin adding at
        // nearly the same moment and compete for the preset file from the start.
        QVERIFY(writeFile(go, "go").isEmpty());
        for (QProcess* panel : panels) {
            QVERIFY(panel->waitForFinished(300000));
            QCOMPARE(panel->exitStatus(), QProcess::NormalExit);
            // A panel ends with 2 when an Add fails and with 3 when the go file never comes, so
            // the code tells which of them happened.
            QCOMPARE(panel->exitCode(), 0);
        }
        // Every preset of both panels is there, each in a group of its own.
        const QString copy = dir_->path() + "/check.ini";
        QVERIFY(QFile::copy(path(), copy));
        QSettings settings(copy, QSettings::IniFormat);
        QStringList names = presetListNames(settings, PanelInput::LineIn);
        QStringList expected{"First"};
        for (const QString prefix : {"A", "B"})
            for (int i = 0; i < count; ++i)
                expected << prefix + QString::number(i);
        // How the two panels' presets alternate in the file differs from run to run, so both lists
        // are sorted before they are compared.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
        // One group for First and 40 for each panel make 81. Equal names alone would not show a
        // second group that holds a name already listed.
        QCOMPARE(settings.childGroups().size(), expected.size());
    }

    // The warning for Add goes on after the colon with a reason that this test does not fix, so
    // the text is compared by its beginning.
    void writeWithoutTheLockChangesNothing_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("warningTitle");
        QTest::addColumn<QString>("warningText");
        QTest::newRow("Add") << "add"
                             << "Add Failed"
                             << "The preset file could not be written:";
        QTest::newRow("File > Open") << "open"
                                     << "Error"
                                     << "Failed to create the destination file.";
    }
    void writeWithoutTheLockChangesNothing() {
        QFETCH(QString, operation);
        QFETCH(QString, warningTitle);
        QFETCH(QString, warningText);
        usePresetFile("[Preset1]\nName=A\n");
        const QByteArray before = readFile(path());
        const QString other = dir_->path() + "/other.ini";
        QVERIFY(writeFile(other, "[Preset1]\nName=Imported\n").isEmpty());
        // A path that no operation here would set. If it is still there at the end, the failed
        // Open did not take over the chosen file.
        window_->currentSettingsFile = "/previous.ini";
        // Another live panel holds the lock all along.
        QLockFile held(presetLockFilePath(path()));
        // With a timeout of 0 the lock is taken at once or not at all; in a fresh folder nobody
        // else can hold it. It is released when the object goes at the end of the test.
        QVERIFY(held.tryLock(0));
        ModalAnswerer answers;
        if (operation == "add")
            answers.answerInput("N");
        else
            answerFileDialog(answers, other);
        answers.answer(QMessageBox::Ok);
        QElapsedTimer waited;
        waited.start();
        if (operation == "add")
            button("ad_preset_2")->click();
        else
            action("actionOpen")->trigger();
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        // The window has to wait out the lock time before it gives up, not fail on the first try.
        // The 100 ms allow for small differences between the timers.
        QVERIFY(waited.elapsed() >= kPresetLockWaitMs - 100);
        const auto warned = answers.records().value(1);
        QCOMPARE(warned.icon, QMessageBox::Warning);
        QCOMPARE(warned.title, warningTitle);
        QVERIFY2(warned.text.startsWith(warningText), qPrintable(warned.text));
        QCOMPARE(readFile(path()), before);
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A"}));
        QCOMPARE(window_->currentSettingsFile, QString("/previous.ini"));
        QVERIFY(held.isLocked());
    }

    // Each row puts a link in the preset file's place that leads to a FIFO or a device node.
    // Opening a FIFO can block until the other end is opened, so the window has to recognise such
    // a target instead of simply reading or writing it.
    void presetFileThatIsNoRegularFile_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("kind"); // where the preset file's link leads
        QTest::newRow("Add, a FIFO") << "add"
                                     << "fifo";
        QTest::newRow("Add, a device node") << "add"
                                            << "device";
        QTest::newRow("File > Open, a FIFO") << "open"
                                             << "fifo";
        QTest::newRow("File > Open, a device node") << "open"
                                                    << "device";
        QTest::newRow("the lists at start-up, a FIFO") << "list"
                                                       << "fifo";
        QTest::newRow("a list load, a FIFO") << "load"
                                             << "fifo";
        QTest::newRow("Save File, a FIFO") << "save"
                                           << "fifo";
    }
    void presetFileThatIsNoRegularFile() {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        usePresetFile("[Preset1]\nName=A\n");
        const QString node = dir_->path() + "/elsewhere/node";
        // Making a device node takes rights that an ordinary user lacks, so that row is skipped. A
        // FIFO needs no such rights, and a failure there is an error.
        if (!makeNode(node, kind)) {
            QVERIFY(kind != "fifo");
            QSKIP("no device node can be made here");
        }
        // The lists were built from the regular file before it is replaced, so they still hold A.
        // The "list" row alone rebuilds them and finds the preset file unusable.
        QVERIFY(QFile::remove(path()));
        QVERIFY(QFile::link(node, path()));
        const QString other = dir_->path() + "/other.ini";
        QVERIFY(writeFile(other, "[Preset1]\nName=Imported\n").isEmpty());
        // Save File copies the preset file to the current settings file, so its row needs a real
        // target whose contents can be checked. The other rows get a path that must stay as it is.
        const QString current = operation == "save" ? other : QString("/previous.ini");
        window_->currentSettingsFile = current;
        const QStringList before = controlState(window_, true);
        ModalAnswerer answers;
        // Works on the FIFO while the operation runs; for a device node it gets no path. It is
        // stopped before the checks, and fed() must then be false, so the operation has taken
        // nothing from the FIFO.
        FifoFeeder feeder(kind == "fifo" ? node : QString());
        if (operation == "add") {
            answers.answerInput("N").answer(QMessageBox::Ok);
            button("ad_preset_2")->click();
        } else if (operation == "open") {
            answerFileDialog(answers, other);
            answers.answer(QMessageBox::Ok);
            action("actionOpen")->trigger();
        } else if (operation == "list") {
            window_->initPresetComboBox();
        } else if (operation == "save") {
            answers.answer(QMessageBox::Ok);
            action("actionSave_File")->trigger();
        } else {
            window_->loadPreset("A", "Preset");
        }
        feeder.stop();
        QVERIFY(!feeder.fed());
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        if (operation == "add" || operation == "open") {
            QCOMPARE(answers.records().size(), 2);
            const auto warned = answers.records().value(1);
            QCOMPARE(warned.icon, QMessageBox::Warning);
            if (operation == "add") {
                QCOMPARE(warned.title, QString("Add Failed"));
                QVERIFY2(warned.text.startsWith("The preset file could not be written:"),
                         qPrintable(warned.text));
            } else {
                QCOMPARE(warned.title, QString("Error"));
                QCOMPARE(warned.text, QString("Failed to write to the destination file."));
            }
        } else if (operation == "save") {
            QCOMPARE(answers.records().size(), 1);
            QCOMPARE(answers.records().value(0).title, QString("Error"));
            QCOMPARE(answers.records().value(0).text,
                     QString("Failed to save settings. Could not copy file."));
            // An unreadable preset file must not cost the user the file being saved to.
            QCOMPARE(readFile(other), QByteArray("[Preset1]\nName=Imported\n"));
        } else {
            QCOMPARE(answers.records().size(), 0);
        }
        // Read as an unreadable file: no preset in the lists, nothing loaded.
        const QStringList listed = operation == "list" ? QStringList{"Current_Preset"}
                                                       : QStringList{"Current_Preset", "A"};
        QCOMPARE(items(box(true)), listed);
        if (operation == "list")
            QCOMPARE(items(box(false)), QStringList{"Current_Preset"});
        if (operation == "load")
            QVERIFY(trace_->contains("Preset not found, nothing loaded: \"A\""));
        QCOMPARE(controlState(window_, true), before);
        QCOMPARE(window_->currentSettingsFile, current);
        // The node is still there, behind its link, and nothing beside it.
        QCOMPARE(kindOf(node), kind);
        QCOMPARE(kindOf(path()), QString("link"));
        // QDir::System is needed to list FIFOs and device nodes, and QDir::Hidden shows temporary
        // files with a leading dot. A working copy left beside the node would appear here.
        QCOMPARE(
            QDir(QFileInfo(node).absolutePath())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"node"});
    }

    // The numbers are octal. A new file starts from 0666, and the umask takes bits away: 077
    // leaves 0600, and 002 leaves 0664. A file created as a private temporary one and renamed
    // would keep 0600 and fail the second row.
    void newPresetFileTakesTheUmask_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("Add, umask 077") << "add" << 077 << 0600;
        QTest::newRow("Add, umask 002") << "add" << 002 << 0664;
        QTest::newRow("File > Open, umask 077") << "open" << 077 << 0600;
    }
    void newPresetFileTakesTheUmask() {
        QFETCH(QString, operation);
        QFETCH(int, umask);
        QFETCH(int, mode);
        const QString other = dir_->path() + "/other.ini";
        QVERIFY(writeFile(other, "[Preset1]\nName=Imported\n").isEmpty());
        window_->initPresetComboBox(); // no preset file yet
        QVERIFY(!QFileInfo::exists(path()));
        ModalAnswerer answers;
        // Set after other.ini was written, so the mask applies to the files the window makes and
        // not to the source. It lasts until the end of the test.
        const UmaskOverride mask{mode_t(umask)};
        if (operation == "add") {
            answers.answerInput("N");
            clickAndAnswer(button("ad_preset_2"), answers);
        } else {
            answerFileDialog(answers, other);
            action("actionOpen")->trigger();
            QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        }
        QCOMPARE(answers.records().size(), 1); // the dialog, and no warning
        // Entry 0 is the fixed one, so the added or imported preset is entry 1.
        QCOMPARE(items(box(true)).value(1),
                 operation == "add" ? QString("N") : QString("Imported"));
        // Compared as octal text, so a failure reads "600" instead of 384.
        QCOMPARE(QString::number(modeOf(path()), 8), QString::number(mode, 8));
    }

    void nestedLoadNewerWins_data() {
        QTest::addColumn<bool>("line");
        QTest::newRow("LINE IN") << true;
        QTest::newRow("MIC IN") << false;
    }
    void nestedLoadNewerWins() {
        QFETCH(bool, line);
        // g is the prefix of the group names and kind the argument for loadPreset. They are equal
        // for LINE IN but differ for MIC IN: "Preset2_" and "Preset2".
        const QString g = line ? "Preset" : "Preset2_";
        const QString kind = line ? "Preset" : "Preset2";
        usePresetFile(presetGroupText(g + "1", "Older", line, distinctValues(line, 1)) +
                      presetGroupText(g + "2", "Newer", line, distinctValues(line, 2)));
        // Puts the controls at Newer's values first. Older's values differ, so its load has to
        // move the first slider, and that movement is the signal the test hooks into.
        window_->loadPreset("Newer", kind);
        // The first control the older load moves starts the newer load, as a
        // user's pick would while the older one's sends process events.
        auto* first = window_->findChild<QSlider*>(expectedKeys(line).first());
        // Declared before it is assigned, because the lambda refers to it in order to disconnect
        // itself.
        QMetaObject::Connection nested;
        nested = connect(first, &QSlider::valueChanged, this, [&] {
            // Must come before the nested load: that load moves the same slider back and would
            // otherwise start yet another one from inside itself.
            disconnect(nested);
            window_->loadPreset("Newer", kind);
        });
        window_->loadPreset("Older", kind);
        // Has an effect just when the slider never moved. The lambda refers to local variables, so
        // the connection may not outlive this function.
        disconnect(nested);
        QCOMPARE(controlState(window_, line), loadedState(window_, line, distinctValues(line, 2)));
        QCOMPARE(trace_->lines().filter("Preset load overtaken by a newer one:").size(), 1);
    }

    // Names that the INI format could change on the way to disk and back. QSettings reads an
    // unquoted comma as a list separator, drops unquoted outer blanks, and gives a leading "@" a
    // meaning of its own. "General" is also the name of its special group.
    void hardNamesRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QString::fromUtf8("混响");
        QTest::newRow("comma") << "a, b";
        QTest::newRow("blanks") << " x ";
        QTest::newRow("at") << "@y";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("General") << "General";
    }
    void hardNamesRoundTrip() {
        QFETCH(QString, name);
        usePresetFile("[Preset1]\nName=First\n");
        ModalAnswerer answers;
        answers.answerInput(name);
        clickAndAnswer(button("ad_preset"), answers);
        window_->initPresetComboBox(); // the names as a restart reads them from disk
        QCOMPARE(items(box(false)), (QStringList{"Current_Preset", name}));
        // A new preset has filter 9 off, so switching it on first makes the load visible. If the
        // name read from disk did not lead to its group, the box would stay checked.
        check("checkBox_F1_9")->setChecked(true);
        box(false)->setCurrentIndex(1);
        QVERIFY(!check("checkBox_F1_9")->isChecked());
    }

    void openReplacesPresetFile() {
        usePresetFile("[Preset1]\nName=Old\n");
        const QString other = dir_->path() + "/other.ini";
        // MIC IN's single preset has the number 3, which shows that an imported file need not
        // start its numbering at 1.
        const QByteArray imported = "[Preset1]\nName=Imported\n[Preset2_3]\nName=Mic\n";
        QVERIFY(writeFile(other, imported).isEmpty());
        const QStringList before = controlState(window_, true);
        {
            ModalAnswerer answers;
            answerFileDialog(answers, other);
            action("actionOpen")->trigger();
            QVERIFY(answers.failures().isEmpty());
            QCOMPARE(answers.records().value(0).title, QString("Load Settings"));
            QCOMPARE(answers.records().size(), 1);
        }
        QCOMPARE(readFile(path()), imported);
        QCOMPARE(window_->currentSettingsFile, other);
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "Imported"}));
        QCOMPARE(items(box(false)), (QStringList{"Current_Preset", "Mic"}));
        // Open replaces the file and the lists, but leaves the controls as they are; nothing is
        // loaded until an entry is selected.
        QCOMPARE(controlState(window_, true), before);
        // Save File later writes the preset file, with its changes, back there.
        {
            ModalAnswerer add;
            // Changes the preset file after the import, so the two files differ and the later
            // comparison shows that Save File really wrote the opened one.
            add.answerInput("Added");
            clickAndAnswer(button("ad_preset_2"), add);
        }
        ModalAnswerer save;
        save.answer(QMessageBox::Ok);
        action("actionSave_File")->trigger();
        QCOMPARE(save.records().value(0).text, QString("Save file success."));
        QCOMPARE(readFile(other), readFile(path()));
    }

    // Source and target are the same file here, first for Open and then for Save File, as Open
    // makes it the current settings file. Opening the target for writing before the source is read
    // would empty it, so the bytes are compared after each step.
    void openAndSaveOfThePresetFileKeepEveryPreset() {
        QString error;
        QVERIFY(writeShippedPresetFile(path(), &error));
        window_->initPresetComboBox();
        const QByteArray presets = readFile(path());
        {
            ModalAnswerer open;
            answerFileDialog(open, path());
            action("actionOpen")->trigger();
            QVERIFY(open.failures().isEmpty());
        }
        QCOMPARE(readFile(path()), presets);
        // The shipped file also holds the factory copies, in groups of their own that do not show
        // up in the list.
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "Reverb1", "EQ1_3"}));
        ModalAnswerer save;
        save.answer(QMessageBox::Ok);
        action("actionSave_File")->trigger();
        QVERIFY(save.failures().isEmpty());
        QCOMPARE(save.records().value(0).text, QString("Save file success."));
        QCOMPARE(readFile(path()), presets);
    }

    void failedOpenKeepsPresetFile_data() {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("warning");
        // The process may not write files that large (root is bound by it too).
        QTest::newRow("the copy cannot be written")
            << false << "Failed to write to the destination file.";
        // Every read of the source fails with an I/O error, for root too.
        QTest::newRow("the source cannot be read") << true << "Failed to read the source file.";
    }
    void failedOpenKeepsPresetFile() {
        QFETCH(bool, unreadable);
        QFETCH(QString, warning);
        usePresetFile("[Preset1]\nName=Old\n");
        const QByteArray before = readFile(path());
        window_->currentSettingsFile = "/previous.ini";
        const QString other = dir_->path() + "/other.ini";
        // The link leads to the process's own memory file, where nothing is mapped at the start.
        // Opening it succeeds, and the read then fails.
        if (unreadable)
            QVERIFY(QFile::link("/proc/self/mem", other));
        else
            QVERIFY(writeFile(other, "[Preset1]\nName=Imported\nPad=" +
                                         QByteArray(qsizetype(256) * 1024, 'x') + "\n")
                        .isEmpty());
        ModalAnswerer answers;
        answerFileDialog(answers, other);
        answers.answer(QMessageBox::Ok);
        {
            // The limit exists just in the row that needs it, and the inner scope lifts it before
            // the checks. The source has 256 KiB and the limit is 64 KiB, so the copy breaks off
            // partway. The source itself had to be written before the limit applied.
            std::optional<FileSizeLimit> limit;
            if (!unreadable)
                limit.emplace(64 * 1024);
            action("actionOpen")->trigger();
        }
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        const auto warned = answers.records().value(1);
        QCOMPARE(warned.icon, QMessageBox::Warning);
        QCOMPARE(warned.title, QString("Error"));
        QCOMPARE(warned.text, warning);
        QCOMPARE(warned.parent.data(), static_cast<QWidget*>(window_));
        // The old presets are all there, and nothing half-written beside them.
        QCOMPARE(readFile(path()), before);
        // A temporary file left by the broken copy would show up here; hidden ones are listed too.
        QCOMPARE(QDir(QFileInfo(path()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"Preset.ini"});
        QCOMPARE(window_->currentSettingsFile, QString("/previous.ini"));
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "Old"}));
    }

    void openOfAFileChangedWhileReadKeepsPresetFile_data() {
        // The file is changed by truncate, which both cuts and extends: 12 bytes end inside the
        // first group's text, 0 leaves nothing, and 4096 is meant to add zero bytes at the end.
        QTest::addColumn<qint64>("size"); // the source's size once the checks are made
        QTest::newRow("cut") << qint64(12);
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("grown") << qint64(4096);
    }
    void openOfAFileChangedWhileReadKeepsPresetFile() {
        QFETCH(qint64, size);
        usePresetFile("[Preset1]\nName=Old\n");
        const QByteArray before = readFile(path());
        window_->currentSettingsFile = "/previous.ini";
        const QString other = dir_->path() + "/other.ini";
        QVERIFY(writeFile(other, presetGroupText("Preset1", "Imported", true)).isEmpty());
        // Another writer changes the file between the reader's checks and its read.
        bool changed = false;
        bool nonBlocking = false;
        // The hook runs inside the Open action and gets the descriptor being read from. It stores
        // its findings in flags instead of checking them there, because a failing QVERIFY in the
        // lambda would leave just the lambda.
        setSettingsSourceReadHookForTesting([&](int fd) {
            nonBlocking = (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
            changed = ::truncate(QFile::encodeName(other).constData(), off_t(size)) == 0;
        });
        // The hook refers to local variables, so it has to be removed however the test ends, or a
        // later Open would use variables that are gone.
        const auto restore = qScopeGuard([] { setSettingsSourceReadHookForTesting({}); });
        ModalAnswerer answers;
        answerFileDialog(answers, other);
        answers.answer(QMessageBox::Ok);
        action("actionOpen")->trigger();
        // Also shows that the hook was called at all; without it the warning below could have
        // another cause.
        QVERIFY(changed);
        QVERIFY(nonBlocking);
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        const auto warned = answers.records().value(1);
        QCOMPARE(warned.icon, QMessageBox::Warning);
        QCOMPARE(warned.title, QString("Error"));
        QCOMPARE(warned.text, QString("Failed to read the source file."));
        QCOMPARE(readFile(path()), before);
        QCOMPARE(window_->currentSettingsFile, QString("/previous.ini"));
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "Old"}));
    }

    void openRefusesWhatIsNoSettingsFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a FIFO") << "fifo"
                                << "is not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero"
                                   << "is not a regular file";
        QTest::newRow("a sparse file above 64 MB") << "large"
                                                   << "is larger than 64 MB";
    }
    void openRefusesWhatIsNoSettingsFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        usePresetFile("[Preset1]\nName=Old\n");
        const QByteArray before = readFile(path());
        window_->currentSettingsFile = "/previous.ini";
        // In the "/dev/zero" row the kind is already the path to open. The other two rows replace
        // it with a file of their own.
        QString source = kind;
        // Atomic, because the feeder thread reads it while this thread sets it.
        std::atomic<bool> done{false};
        std::unique_ptr<QThread> feeder;
        if (kind == "fifo") {
            source = dir_->path() + "/pipe.ini";
            QCOMPARE(::mkfifo(QFile::encodeName(source).constData(), 0600), 0);
            // Were the open to wait for a writer, this one would come after a
            // while with presets, so the test fails instead of hanging.
            feeder.reset(QThread::create([&done, source] {
                QElapsedTimer waited;
                waited.start();
                // Checks every 10 ms whether the test is done, for up to 1.5 seconds. In the good
                // case the thread ends soon after done is set and never touches the FIFO.
                while (!done && waited.elapsed() < 1500)
                    QThread::msleep(10);
                if (done)
                    return;
                // Without O_NONBLOCK this open would itself wait for a reader. With it, the call
                // fails at once when nobody has the FIFO open for reading, and the thread ends.
                const int fd = ::open(QFile::encodeName(source).constData(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    return;
                const QByteArray text = "[Preset1]\nName=FromPipe\n";
                [[maybe_unused]] const auto written = ::write(fd, text.constData(), text.size());
                ::close(fd);
            }));
            feeder->start();
        } else if (kind == "large") {
            source = dir_->path() + "/large.ini";
            QFile large(source);
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.write("[Preset1]\nName=Large\n") > 0);
            // One byte above 64 MB, the smallest size that must be refused.
            QVERIFY(large.resize(qint64(64) * 1024 * 1024 + 1)); // sparse: no blocks written
        }
        ModalAnswerer answers;
        answerFileDialog(answers, source);
        answers.answer(QMessageBox::Ok);
        QElapsedTimer timer;
        timer.start();
        action("actionOpen")->trigger();
        // Taken before the feeder is waited for, so the thread's own time is not counted.
        const qint64 took = timer.elapsed();
        done = true;
        // The thread must have ended before the first check that can return early, because a
        // QThread may not be destroyed while it is running and the lambda still uses done.
        if (feeder)
            feeder->wait();
        // The limit lies below the feeder's 1.5 seconds. An Open that waited for a writer would be
        // released no earlier than that and so fail here.
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        const auto warned = answers.records().value(1);
        QCOMPARE(warned.icon, QMessageBox::Warning);
        QCOMPARE(warned.title, QString("Error"));
        QVERIFY2(warned.text.contains(source + " " + reason), qPrintable(warned.text));
        QCOMPARE(readFile(path()), before);
        QCOMPARE(window_->currentSettingsFile, QString("/previous.ini"));
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "Old"}));
    }

    void saveFileOfAnUnreadablePresetFileKeepsTarget() {
        const QByteArray kept = "[Preset1]\nName=Kept\n";
        const QString target = dir_->path() + "/kept.ini";
        QVERIFY(writeFile(target, kept).isEmpty());
        // Every read of the preset file fails with an I/O error, for root too.
        QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
        // Opening this link succeeds and reading fails, so the error comes at a point where a
        // careless copy would already have emptied its target. The folder has to be made first,
        // because this test does not go through usePresetFile.
        QVERIFY(QFile::link("/proc/self/mem", path()));
        window_->currentSettingsFile = target;
        ModalAnswerer answers;
        answers.answer(QMessageBox::Ok);
        action("actionSave_File")->trigger();
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.records().size(), 1);
        QCOMPARE(answers.records().value(0).title, QString("Error"));
        QCOMPARE(answers.records().value(0).text,
                 QString("Failed to save settings. Could not copy file."));
        QCOMPARE(readFile(target), kept);
        QCOMPARE(window_->currentSettingsFile, target);
    }

    void dialogFontsAndFilters() {
        usePresetFile("[Preset1]\nName=A\n[Preset2_1]\nName=M\n");
        // Save opens its name dialog for a real preset and not for "Current_Preset", so each page
        // needs one selected before its Save button is pressed.
        box(true)->setCurrentText("A");
        box(false)->setCurrentText("M");
        QStringList seen;
        // Notes what the dialog looks like and then rejects it, so no operation goes further than
        // its first dialog. A help button hint would add " help" to the text, and the expected
        // texts have none.
        const auto inputDialog = [&seen](QWidget* w) {
            auto* dialog = qobject_cast<QInputDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            seen << dialog->windowTitle() + ": " + dialog->font().family() +
                        ((dialog->windowFlags() & Qt::WindowContextHelpButtonHint) ? " help" : "");
            dialog->reject();
        };
        const auto fileDialog = [&seen](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            seen << dialog->windowTitle() + ": " + dialog->nameFilters().join(" | ") +
                        (dialog->testOption(QFileDialog::DontUseNativeDialog) ? " non-native" : "");
            dialog->reject();
        };
        // Runs one operation with one expected dialog. A failing check leaves just this lambda;
        // the comparison of "seen" at the end still shows which dialog was missing.
        const auto run = [&](const std::function<void()>& start, bool file) {
            ModalAnswerer answers;
            if (file)
                answers.answerWith(fileDialog);
            else
                answers.answerWith(inputDialog);
            start();
            QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
            QCOMPARE(answers.pending(), 0);
            QCOMPARE(answers.records().value(0).parent.data(), static_cast<QWidget*>(window_));
        };
        run([&] { button("ad_preset_2")->click(); }, false);
        run([&] { button("ad_preset")->click(); }, false);
        run([&] { button("save_pushButton")->click(); }, false);
        run([&] { button("save_pushButton2")->click(); }, false);
        run([&] { action("actionOpen")->trigger(); }, true);
        run([&] { action("actionSave_File_AS")->trigger(); }, true);
        // loadSettings is called by name through the meta-object, as no button or action leads to
        // it.
        run([&] { QMetaObject::invokeMethod(window_, "loadSettings"); }, true);
        const QString filters = "Config Files (*.ini) | All Files (*)";
        // The order is that of the calls above. The last entry lacks " non-native": loadSettings
        // leaves that option unset, while the two menu commands set it.
        QCOMPARE(seen, (QStringList{"Add Line Preset: Calibri", "Add Mic Preset: Calibri",
                                    "Save Preset: Calibri", "Save Preset: Calibri",
                                    "Load Settings: " + filters + " non-native",
                                    "Save Settings As: " + filters + " non-native",
                                    "Load Settings: " + filters}));
    }

    // A reply of 0 means that no question about replacing a file is expected. An empty "written"
    // means that nothing may be saved, either after No or after a cancelled dialog.
    void saveFileAs_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("existing");   // a file there before, or empty
        QTest::addColumn<int>("replyToReplace"); // to Qt's box or to the ".ini" question
        QTest::addColumn<QString>("written");    // the file that gets the presets, or empty
        QTest::newRow("name without extension") << "out"
                                                << "" << 0 << "out.ini";
        // The check for the extension ignores case, so the name does not become "OUT.INI.ini".
        QTest::newRow("upper-case extension kept") << "OUT.INI"
                                                   << "" << 0 << "OUT.INI";
        // Qt's dialog asks about the name as typed. "out" does not exist, so Qt stays silent; the
        // program then makes it "out.ini", which does exist, and has to ask itself.
        QTest::newRow(".ini appended onto a file: Yes")
            << "out"
            << "out.ini" << int(QMessageBox::Yes) << "out.ini";
        QTest::newRow(".ini appended onto a file: No") << "out"
                                                       << "out.ini" << int(QMessageBox::No) << "";
        QTest::newRow("typed name exists: Qt's box, Yes")
            << "out.ini"
            << "out.ini" << int(QMessageBox::Yes) << "out.ini";
        QTest::newRow("cancelled") << ""
                                   << "" << 0 << "";
    }
    void saveFileAs() {
        QFETCH(QString, typed);
        QFETCH(QString, existing);
        QFETCH(int, replyToReplace);
        QFETCH(QString, written);
        usePresetFile("[Preset1]\nName=Kept\n");
        window_->currentSettingsFile = "/previous.ini";
        if (!existing.isEmpty())
            QVERIFY(writeFile(dir_->path() + "/" + existing, "old").isEmpty());
        ModalAnswerer answers;
        // An empty "typed" stands for a cancelled dialog, so the third argument is false in that
        // row.
        answerFileDialog(answers, typed.isEmpty() ? QString() : dir_->path() + "/" + typed,
                         !typed.isEmpty());
        if (replyToReplace)
            answers.answer(QMessageBox::StandardButton(replyToReplace));
        // The closing message appears just after a successful save. After No the command ends
        // without another box, and pending() would show a reply that was not used.
        if (!written.isEmpty())
            answers.answer(QMessageBox::Ok);
        action("actionSave_File_AS")->trigger();
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        const auto records = answers.records();
        QCOMPARE(records.value(0).title, QString("Save Settings As"));
        if (replyToReplace)
            QVERIFY2(records.value(1).text.contains("already exists"),
                     qPrintable(describe(records)));
        if (written.isEmpty()) {
            // A save that did not happen must not change where the next Save File writes to.
            QCOMPARE(window_->currentSettingsFile, QString("/previous.ini"));
            if (!existing.isEmpty())
                QCOMPARE(readFile(dir_->path() + "/" + existing), QByteArray("old"));
            // In the cancelled row no file may have been created. In the row answered with No the
            // file was there before, and its contents are checked above.
            QVERIFY(!QFileInfo::exists(dir_->path() + "/out.ini") || !existing.isEmpty());
            return;
        }
        QCOMPARE(window_->currentSettingsFile, dir_->path() + "/" + written);
        QCOMPARE(readFile(dir_->path() + "/" + written), readFile(path()));
        QCOMPARE(records.last().text, QString("Save file success."));
    }

    void settingsFileThatIsNoRegularFile_data() {
        QTest::addColumn<QString>("operation"); // "save as" or "save" (to the current file)
        QTest::addColumn<QString>("kind");      // what the chosen name is
        QTest::addColumn<bool>("saved");
        QTest::newRow("Save File As, a FIFO") << "save as"
                                              << "fifo" << false;
        QTest::newRow("Save File As, a device node") << "save as"
                                                     << "device" << false;
        QTest::newRow("Save File As, a link to a FIFO") << "save as"
                                                        << "link to fifo" << false;
        QTest::newRow("Save File As, a link loop") << "save as"
                                                   << "loop" << false;
        QTest::newRow("Save File, a FIFO") << "save"
                                           << "fifo" << false;
        QTest::newRow("Save File, a device node") << "save"
                                                  << "device" << false;
        QTest::newRow("Save File As, a relative link in a linked folder")
            << "save as"
            << "linked folder" << true;
    }
    void settingsFileThatIsNoRegularFile() {
        QFETCH(QString, operation);
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        usePresetFile("[Preset1]\nName=Kept\n");
        const QString d = dir_->path();
        QString chosen = d + "/out.ini";
        // Without a link the chosen name is the node itself. The branches below change node, or in
        // the last case both, when the name leads elsewhere.
        QString node = chosen; // what the name leads to
        QString fifo;
        if (kind == "fifo" || kind == "device" || kind == "link to fifo") {
            if (kind == "link to fifo")
                node = d + "/elsewhere/node";
            if (!makeNode(node, kind == "device" ? "device" : "fifo")) {
                // As above, a FIFO can be made by any user, so a failure is accepted for the
                // device node alone.
                QVERIFY(kind == "device");
                QSKIP("no device node can be made here");
            }
            if (node != chosen)
                QVERIFY(QFile::link(node, chosen));
            if (kind != "device")
                fifo = node;
        } else if (kind == "loop") {
            // out.ini leads to loop.ini and loop.ini back to out.ini, so the name never reaches a
            // file.
            node = d + "/loop.ini";
            QVERIFY(QFile::link(node, chosen));
            QVERIFY(QFile::link(chosen, node));
        } else {
            // "keep" leads to "data/keep", whose out.ini leads to
            // "../shared/out.ini": data/shared/out.ini for the system; the
            // folder "shared" is where that text leads when read as written.
            node = d + "/data/shared/out.ini";
            QVERIFY(writeFile(node, "old").isEmpty());
            QVERIFY(QDir().mkpath(d + "/data/keep"));
            QVERIFY(QDir().mkpath(d + "/shared"));
            // Both links are relative. From data/keep, where the folder link really leads,
            // "../shared/out.ini" is data/shared/out.ini. Taken from the typed path keep/out.ini,
            // it would be shared/out.ini, and a save that worked on the text alone would put a
            // file there.
            QCOMPARE(::symlink("data/keep", QFile::encodeName(d + "/keep").constData()), 0);
            chosen = d + "/keep/out.ini";
            QCOMPARE(::symlink("../shared/out.ini", QFile::encodeName(chosen).constData()), 0);
        }
        // Recorded before the save, so the last check can show that a FIFO, device or link was not
        // replaced by a regular file.
        const QString nodeKind = kindOf(node);
        const QString previous = operation == "save" ? chosen : QString("/previous.ini");
        window_->currentSettingsFile = previous;
        ModalAnswerer answers;
        // Save File opens no dialog and asks nothing, so it gets just the reply for the closing
        // message. QFileInfo::exists follows links, so in the loop row it is false and no question
        // about replacing is expected.
        if (operation == "save as") {
            answerFileDialog(answers, chosen);
            // Qt's dialog asks before it takes a name that is there.
            if (QFileInfo::exists(chosen))
                answers.answer(QMessageBox::Yes);
        }
        answers.answer(QMessageBox::Ok);
        FifoFeeder feeder(fifo);
        action(operation == "save" ? "actionSave_File" : "actionSave_File_AS")->trigger();
        feeder.stop();
        QVERIFY(!feeder.fed());
        QVERIFY2(answers.failures().isEmpty(), qPrintable(answers.failures().join("; ")));
        QCOMPARE(answers.pending(), 0);
        // The number of boxes differs between the rows, but the result is in the last one.
        const auto last = answers.records().last();
        if (saved) {
            QCOMPARE(last.text, QString("Save file success."));
            QCOMPARE(readFile(node), readFile(path()));
            QCOMPARE(window_->currentSettingsFile, chosen);
            // The folder that the link's text names when read from the typed path must stay empty.
            QCOMPARE(QDir(d + "/shared").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList());
        } else {
            QCOMPARE(last.icon, QMessageBox::Warning);
            QCOMPARE(last.title, QString("Error"));
            QCOMPARE(last.text, QString("Failed to save settings. Could not copy file."));
            QCOMPARE(window_->currentSettingsFile, previous);
        }
        // Each link is still a link, and the file it leads to what it was.
        if (chosen != node)
            QCOMPARE(kindOf(chosen), QString("link"));
        QCOMPARE(kindOf(node), nodeKind);
    }

    void loadSettingsReadsKeysOutsideGroups() {
        // Nothing in the program reaches this slot; it reads a file with the
        // control keys at top level and falls back to its own values.
        usePresetFile("[Preset1]\nName=A\n");
        const QString flat = dir_->path() + "/flat.ini";
        QVERIFY(writeFile(flat, "verticalSlider_line2_1_1=100\ncomboBox2_F1_1=Notch\n"
                                "checkBox_line2_1=true\ncheckBox_F1_3=true\n")
                    .isEmpty());
        {
            ModalAnswerer answers;
            answerFileDialog(answers, flat);
            // The dialog is answered inside this call. The slot is reached by name, because it
            // cannot be triggered from the window's controls.
            QVERIFY(QMetaObject::invokeMethod(window_, "loadSettings"));
            QVERIFY(answers.failures().isEmpty());
            QCOMPARE(answers.records().value(0).title, QString("Load Settings"));
        }
        QCOMPARE(window_->currentSettingsFile, flat);
        QCOMPARE(slider("verticalSlider_line2_1_1")->value(), 100);
        QCOMPARE(combo("comboBox2_F1_1")->currentText(), QString("Notch"));
        QVERIFY(check("checkBox_line2_1")->isChecked());
        // The one file sets controls of both inputs: the "line2" and "2_F1" names are LINE IN's,
        // while checkBox_F1_3 is MIC IN's.
        QVERIFY(check("checkBox_F1_3")->isChecked());
        // Fallbacks: block sliders their new-preset values, the pregains 0
        // and the chorus depth 60 (both held in range), filters "Low Pass"
        // at coarse 2, fine 0, Q 3, gain 0, every box off.
        QCOMPARE(slider("verticalSlider_line2_1_2")->value(), 3);
        QCOMPARE(slider("horizontalSlider_line2_6_1")->value(), 4);
        QCOMPARE(slider("verticalSlider_line_3_5")->value(), 13);
        QCOMPARE(combo("comboBox_F1_2")->currentText(), QString("Low Pass"));
        QCOMPARE(slider("checkBox2_F1_2_1")->value(), 2);
        QCOMPARE(slider("checkBox2_F1_2_2")->value(), 0);
        QCOMPARE(slider("checkBox_F1_2_3")->value(), 3);
        QVERIFY(!check("checkBox_line_1")->isChecked());
        QVERIFY(!check("checkBox2_F1_1")->isChecked());
        // Unlike File > Open, this slot moves the controls and leaves the preset file's lists
        // alone.
        QCOMPARE(items(box(true)), (QStringList{"Current_Preset", "A"}));
    }

    // With no current settings file, Save File turns into Save File As. Cancelling that dialog
    // leaves the current file unset, so the next Save File would ask again.
    void saveFileWithoutCurrentFileAsksForAName() {
        usePresetFile("[Preset1]\nName=Kept\n");
        window_->currentSettingsFile.clear();
        ModalAnswerer answers;
        answerFileDialog(answers, QString(), false);
        action("actionSave_File")->trigger();
        QCOMPARE(answers.records().value(0).title, QString("Save Settings As"));
        QVERIFY(window_->currentSettingsFile.isEmpty());
    }
};

// A second panel for the test of two panels writing at once: the test binary
// run as "--add-presets <folder> <name prefix> <count> <go file>" builds a
// window on the folder's preset file, says "ready", waits for the go file,
// then adds count LINE IN presets the way Add writes them.
int addPresetsAsAnotherPanel(int argc, char** argv) {
    QApplication app(argc, argv);
    // Drops Qt's messages, so this process's output is the "ready" line that the parent expects
    // first.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QStringList args = app.arguments();
    // Has to come before the window is built, as in initTestCase, or the panel would look for its
    // preset file elsewhere.
    setPresetBaseFolderForTesting(args.at(2));
    MainWindow window;
    std::printf("ready\n");
    // Output to a pipe is buffered in blocks. Without the flush the line would stay in the buffer
    // while this process waits for the go file and the parent waits for the line.
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(args.at(5))) {
        // Ends the process after a minute if the parent never writes the go file, for instance
        // because the other panel did not start.
        if (waited.elapsed() > 60000)
            return 3;
        // A short pause keeps both panels' starts close together without using a whole processor.
        QThread::msleep(1);
    }
    const int count = args.at(4).toInt();
    for (int i = 0; i < count; ++i) {
        // Goes straight to the function behind Add, without the name dialog. With prefix A and
        // count 40 the names are A0 to A39. The first failure ends the process with 2, which the
        // parent's check of the exit code reports.
        if (!window.savePreset_new(args.at(3) + QString::number(i), "Preset"))
            return 2;
    }
    return 0;
}

int main(int argc, char** argv) {
    // The program name, the flag and its four arguments make 6. The branch comes before the
    // QApplication below, because a process may have one application object and the second panel
    // creates its own.
    if (argc == 6 && qstrcmp(argv[1], "--add-presets") == 0)
        return addPresetsAsAnotherPanel(argc, argv);
    // These lines do what QTEST_MAIN would otherwise provide; that macro leaves no room for the
    // second-panel mode above.
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PresetWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_presets.moc"
