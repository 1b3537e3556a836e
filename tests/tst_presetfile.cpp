// The preset file on its own: key tables, lookup, listing, numbering, safe
// writes and the shipped presets.

#include "presetexpectations.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "presetmodel/shippedpresets.h"
#include "presetmodel/wholefile.h"
#include "support/tracerecorder.h"

#include <QDirIterator>
#include <QLockFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Checks the preset file code against real files in a temporary folder, from plain lookups up to
// writes through chains of links. Before a test function or data row runs, init() points the base
// folder at a new directory, and cleanup() takes that override away again. Tests with rows get
// them from the function of the same name ending in _data. Most of them write INI text first, then
// open it with QSettings or a PresetFileWriter, and where a cached parse could hide the truth they
// read the result from a copy at another path. Test hooks and scope objects set up failures and
// changes in mid-write, and have to be undone before the next test.
class PresetFileTest : public QObject {
    Q_OBJECT

    QScopedPointer<QTemporaryDir> dir_;

    // Asks again on each call instead of keeping the path, so it follows the base folder that
    // init() has set for the running test.
    QString presetPath() const { return presetFilePath(); }

private slots:
    void init() {
        // A fresh folder per test: QSettings caches a parsed file per path.
        dir_.reset(new QTemporaryDir);
        // When this check fails, Qt Test does not run the test function, so no test goes on to
        // write below an invalid folder path.
        QVERIFY(dir_->isValid());
        setPresetBaseFolderForTesting(dir_->path());
    }
    // An empty folder name means "no override": the path then falls back to the program's own
    // folder, as presetFileLivesInPresetConfig() checks. The temporary directory itself lives on
    // until the next init() replaces it.
    void cleanup() { setPresetBaseFolderForTesting(QString()); }

    // Compares path strings and writes nothing, because its second half runs without the override
    // and so names a place beside the test program.
    void presetFileLivesInPresetConfig() {
        QCOMPARE(presetFilePath(), dir_->path() + "/Preset_config/Preset.ini");
        setPresetBaseFolderForTesting(QString());
        // Without an override the preset folder sits next to the executable, not in the current
        // directory, so the result does not depend on where the program was started.
        QCOMPARE(presetFilePath(),
                 QCoreApplication::applicationDirPath() + "/Preset_config/Preset.ini");
    }

    void keyTables_data() {
        // Enum values travel through the data table as int, which QVariant knows without
        // registering a type; the test function casts them back.
        QTest::addColumn<int>("input");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("LINE IN") << int(PanelInput::LineIn) << expectedLineKeys()
                                 << expectedNewValues(true);
        QTest::newRow("MIC IN") << int(PanelInput::MicIn) << expectedMicKeys()
                                << expectedNewValues(false);
    }
    void keyTables() {
        QFETCH(int, input);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        // Checks the expected list itself before it is used: 81 keys for LINE IN, 86 for MIC IN. A
        // key lost from both the table and the expectation would otherwise go unnoticed.
        QCOMPARE(keys.size(), input == int(PanelInput::LineIn) ? 81 : 86);
        QStringList tableKeys, tableValues;
        // Names and values are collected in one pass, so position i means the same key in both
        // lists. The comparisons below are ordered, which pins the order of the table as well as
        // its content.
        for (const PresetKey& key : presetKeys(PanelInput(input))) {
            tableKeys << key.name;
            // Values are compared as text, the form they take in the INI file: a false check state
            // becomes "false", a number its decimal digits.
            tableValues << key.newValue.toString();
        }
        QCOMPARE(tableKeys, keys);
        QCOMPARE(tableValues, values);
    }

    // The rows pin how a group name alone decides the input and the number. "Preset" followed by
    // something is LINE IN, "Preset2_" followed by something is MIC IN, and other spellings are
    // hidden.
    void groupKinds_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        const int line = int(PresetGroupKind::LineIn), mic = int(PresetGroupKind::MicIn),
                  hidden = int(PresetGroupKind::Hidden);
        QTest::newRow("Preset1") << "Preset1" << line << 1;
        // The near miss of the naming scheme: without the underscore the 2 is a LINE IN number,
        // not the mark of MIC IN.
        QTest::newRow("Preset2") << "Preset2" << line << 2;
        QTest::newRow("Preset23") << "Preset23" << line << 23;
        // For MIC IN the number is what follows the underscore, so this is 3 and neither 2 nor 23.
        QTest::newRow("Preset2_3") << "Preset2_3" << mic << 3;
        QTest::newRow("Preset2_10") << "Preset2_10" << mic << 10;
        // A suffix that is no number still leaves the group a LINE IN preset; it is numbered 0 and
        // not hidden.
        QTest::newRow("PresetX") << "PresetX" << line << 0;
        // 99999999999 does not fit an int, whose highest value is 2147483647, so it counts as "not
        // a number" and gives 0 instead of a wrapped value.
        QTest::newRow("Preset99999999999") << "Preset99999999999" << line << 0;
        // The prefix is case-sensitive: a small p makes the group hidden.
        QTest::newRow("preset1") << "preset1" << hidden << 0;
        QTest::newRow("Factory_lindf") << "Factory_lindf" << hidden << 0;
    }
    void groupKinds() {
        QFETCH(QString, group);
        QFETCH(int, kind);
        QFETCH(int, number);
        QCOMPARE(int(presetGroupKind(group)), kind);
        // A hidden group belongs to neither input, so there is no number to ask for; the 0 in its
        // rows is a filler that is not compared.
        if (kind != int(PresetGroupKind::Hidden))
            QCOMPARE(presetGroupNumber(group, kind == int(PresetGroupKind::LineIn)
                                                  ? PanelInput::LineIn
                                                  : PanelInput::MicIn),
                     number);
    }

    // Each row gives the file's text and the names expected for both inputs, so a group that slips
    // into the wrong list is seen as well as one that is missing.
    void listing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("line");
        QTest::addColumn<QStringList>("mic");
        // In string order the groups are Preset1, Preset10, Preset2, which would give A, C, B.
        // Sorting by number gives 1, 2, 10 and so A, B, C.
        QTest::newRow("by number, not by text")
            << QByteArray("[Preset2]\nName=B\n[Preset10]\nName=C\n[Preset1]\nName=A\n"
                          "[Preset2_1]\nName=M\n")
            << QStringList{"A", "B", "C"} << QStringList{"M"};
        // Groups are met in string order, so Preset10 comes before Preset3 and X takes its place
        // at 10, behind Y at 5. Had Preset3 counted, the list would be X, Y.
        QTest::newRow("a name listed once, where the group met first stands")
            << QByteArray("[Preset3]\nName=X\n[Preset10]\nName=X\n[Preset5]\nName=Y\n")
            << QStringList{"Y", "X"} << QStringList{};
        // Duplicates are dropped within one input; the same name may stand in both lists.
        QTest::newRow("same name in both inputs")
            << QByteArray("[Preset1]\nName=S\n[Preset2_1]\nName=S\n") << QStringList{"S"}
            << QStringList{"S"};
        QTest::newRow("hidden groups")
            << QByteArray("[Config]\nName=H\n[Factory_lindf]\nName=lindf\n[preset1]\nName=p\n"
                          "[Preset1]\nName=A\n")
            << QStringList{"A"} << QStringList{};
        // A missing "Name" reads as the empty name. Preset1 and Preset2 both have it, so the rule
        // for duplicates leaves one empty entry, ahead of C.
        QTest::newRow("groups without Name")
            << QByteArray("[Preset1]\na=1\n[Preset2]\nb=2\n[Preset3]\nName=C\n")
            << QStringList{"", "C"} << QStringList{};
        // PresetX and PresetY both count as 0 and come before Preset1. Between equals the string
        // order of the groups decides, not the order in the file, where PresetY stands first; the
        // same holds for Preset2_0 and Preset2_Z.
        QTest::newRow("not a number sorts as 0, equal numbers keep their order")
            << QByteArray("[Preset1]\nName=A\n[PresetY]\nName=y\n[PresetX]\nName=x\n"
                          "[Preset2_Z]\nName=z\n[Preset2_0]\nName=zero\n")
            << QStringList{"x", "y", "A"} << QStringList{"zero", "z"};
        // Preset23 starts with "Preset2" too, so a test for that prefix without the underscore
        // would move T and Two into the MIC IN list.
        QTest::newRow("Preset2 and Preset23 are LINE IN")
            << QByteArray("[Preset23]\nName=T\n[Preset2]\nName=Two\n[Preset2_2]\nName=M\n")
            << QStringList{"Two", "T"} << QStringList{"M"};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
    }
    void listing() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, line);
        QFETCH(QStringList, mic);
        // writeFile() gives back an empty string on success, so a failed setup stops the test
        // here, with the text shown. The file has to be complete before the QSettings below parses
        // it.
        QCOMPARE(writeFile(presetPath(), text), QString());
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(presetListNames(settings, PanelInput::LineIn), line);
        QCOMPARE(presetListNames(settings, PanelInput::MicIn), mic);
    }

    // A first start has no preset file: listing must give an empty list and must not create the
    // file as a side effect.
    void listingOfAMissingFile() {
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(presetListNames(settings, PanelInput::LineIn), QStringList());
        QVERIFY(!QFileInfo::exists(presetPath()));
    }

    // The rows share one file, written in lookup(). With hiddenFirst false they follow the search
    // of the preset list, with true the search of the Default button; an empty group means nothing
    // was found.
    void lookup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("input");
        QTest::addColumn<bool>("hiddenFirst");
        QTest::addColumn<QString>("group");
        const int line = int(PanelInput::LineIn), mic = int(PanelInput::MicIn);
        // The file: "Same" in both inputs (MIC IN's sorts first), "Mic" only in
        // MIC IN, "lindf" as a factory copy and as a user's LINE IN preset.
        QTest::newRow("own input first") << "Same" << line << false << "Preset5";
        // The same name as the row above, asked for the other input, so neither result can come
        // from simply taking the first match in the file.
        QTest::newRow("MIC IN finds its own") << "Same" << mic << false << "Preset2_1";
        QTest::newRow("never the other input") << "Mic" << line << false << "";
        // A hidden group is the fallback when no preset of the asked input has the name: only
        // Factory_micdf is called micdf.
        QTest::newRow("hidden when the own input has none")
            << "micdf" << mic << false << "Factory_micdf";
        QTest::newRow("user preset before the factory copy")
            << "lindf" << line << false << "Preset7";
        // The same name as the row above with the order turned round: Factory_lindf now wins over
        // the user's Preset7.
        QTest::newRow("Default: factory copy first") << "lindf" << line << true << "Factory_lindf";
        QTest::newRow("Default: own input when no copy") << "Same" << line << true << "Preset5";
        // The one group named Mic is Preset2_2, which holds a name and no LINE IN keys. Taking it
        // would load fallbacks in place of a preset, so nothing is found.
        QTest::newRow("Default: never the other input's group without the keys")
            << "Mic" << line << true << "";
        // "Held" is stored in a MIC IN group with the LINE IN keys; "micHeld"
        // in LINE IN groups, the first without keys, the second with MIC IN's.
        QTest::newRow("Default: the other input's group that holds the keys")
            << "Held" << line << true << "Preset2_9";
        // Preset3 comes first in string order but holds just the name, so the search goes on to
        // Preset8, which has the MIC IN keys.
        QTest::newRow("Default: the first such group that holds the keys")
            << "micHeld" << mic << true << "Preset8";
        // The keys are accepted from the other input's group in the HiddenFirst search alone; here
        // the same name finds nothing.
        QTest::newRow("list load: never the other input, keys or not")
            << "Held" << line << false << "";
        QTest::newRow("case-sensitive") << "same" << line << false << "";
        // "Preset10" sorts before "Preset9" because '1' is less than '9'. The listing sorts by
        // number, the lookup does not.
        QTest::newRow("duplicates: first in string order") << "Dup" << line << false << "Preset10";
    }
    void lookup() {
        QFETCH(QString, name);
        QFETCH(int, input);
        QFETCH(bool, hiddenFirst);
        QFETCH(QString, group);
        // The last argument of presetGroupText() chooses the key set, true for LINE IN and false
        // for MIC IN. Preset2_9 and Preset8 thus carry the keys of the input that their names do
        // not belong to.
        QCOMPARE(writeFile(presetPath(), "[Preset2_1]\nName=Same\n[Preset5]\nName=Same\n"
                                         "[Preset2_2]\nName=Mic\n[Factory_micdf]\nName=micdf\n"
                                         "[Factory_lindf]\nName=lindf\n[Preset7]\nName=lindf\n"
                                         "[Preset9]\nName=Dup\n[Preset10]\nName=Dup\n" +
                                             presetGroupText("Preset2_9", "Held", true) +
                                             "[Preset3]\nName=micHeld\n" +
                                             presetGroupText("Preset8", "micHeld", false)),
                 QString());
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(
            findPresetGroup(settings, name, PanelInput(input),
                            hiddenFirst ? PresetLookup::HiddenFirst : PresetLookup::OwnKindFirst),
            group);
        // The lookup must leave no group open in the caller's QSettings, since a beginGroup()
        // without its endGroup() would put a prefix before every key the caller uses next.
        QCOMPARE(settings.group(), QString());
    }

    // This search takes no input and knows no kinds: the first group in string order with exactly
    // this name wins, and no match gives an empty string.
    void firstGroupWithName() {
        QCOMPARE(writeFile(presetPath(), "[Preset9]\nName=Dup\n[Preset10]\nName=Dup\n"
                                         "[Preset3]\nx=1\n"),
                 QString());
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(firstPresetGroupWithName(settings, "Dup"), QString("Preset10"));
        QCOMPARE(firstPresetGroupWithName(settings, "dup"), QString());
        // Only the empty name finds the group without "Name".
        QCOMPARE(firstPresetGroupWithName(settings, ""), QString("Preset3"));
    }

    // A new group gets the highest number of its input plus one, counted separately for LINE IN
    // and MIC IN.
    void nextGroupNumber_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("mic");
        QTest::newRow("empty") << QByteArray() << 1 << 1;
        QTest::newRow("numbered without gaps")
            << QByteArray("[Preset1]\nName=A\n[Preset2]\nName=B\n[Preset2_1]\nName=M\n") << 3 << 2;
        // The gap left at 2 is not filled: with 1 and 3 present the next number is 4.
        QTest::newRow("after a delete")
            << QByteArray("[Preset1]\nName=A\n[Preset3]\nName=C\n") << 4 << 1;
        // A digit in a hidden group's name does not count, so Config9 does not push the next
        // number to 10.
        QTest::newRow("hidden groups do not count")
            << QByteArray("[Factory_lindf]\nName=lindf\n[Config9]\nName=x\n") << 1 << 1;
        // PresetX counts as 0, and 0 plus one gives 1.
        QTest::newRow("not a number counts as 0") << QByteArray("[PresetX]\nName=x\n") << 1 << 1;
        // 2147483647 is the highest int, so adding one would overflow. The numbering goes back to
        // a free number instead, here 2, because Preset1 exists.
        QTest::newRow("highest number taken")
            << QByteArray("[Preset2147483647]\nName=top\n[Preset1]\nName=a\n") << 2 << 1;
    }
    void nextGroupNumber() {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(int, mic);
        QCOMPARE(writeFile(presetPath(), text), QString());
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(nextPresetGroupNumber(settings, PanelInput::LineIn), line);
        QCOMPARE(nextPresetGroupNumber(settings, PanelInput::MicIn), mic);
    }

    // A group with damaged and missing entries must still give one value per key, so that a caller
    // can go through keys and values side by side.
    void readingTakesFallbacks() {
        QCOMPARE(writeFile(presetPath(), "[Preset1]\nName=P\nverticalSlider_line2_1_1=abc\n"
                                         "verticalSlider_line2_1_2=7\ncheckBox_line2_1=true\n"
                                         "comboBox2_F1_1=Notch\n"),
                 QString());
        QSettings settings(presetPath(), QSettings::IniFormat);
        const QList<QVariant> values = readPresetValues(settings, "Preset1", PanelInput::LineIn);
        const QList<PresetKey>& keys = presetKeys(PanelInput::LineIn);
        // The loop below indexes both lists with the same i; different lengths would read past the
        // end of one of them.
        QCOMPARE(values.size(), keys.size());
        QHash<QString, QVariant> byKey;
        for (int i = 0; i < keys.size(); ++i)
            byKey.insert(keys[i].name, values[i]);
        QCOMPARE(byKey["verticalSlider_line2_1_1"], QVariant(0)); // not a number
        QCOMPARE(byKey["verticalSlider_line2_1_2"], QVariant(7));
        QCOMPARE(byKey["verticalSlider_line2_1_3"], QVariant(0)); // missing
        QCOMPARE(byKey["checkBox_line2_1"], QVariant(true));
        QCOMPARE(byKey["checkBox_line2_2"], QVariant(false));
        // A combo box text that is stored is handed on as it stands; a missing one reads as
        // "Default".
        QCOMPARE(byKey["comboBox2_F1_1"], QVariant("Notch"));
        QCOMPARE(byKey["comboBox2_F1_2"], QVariant("Default"));
    }

    // Looks at the bytes on disk instead of reading through QSettings, because a change to the key
    // spelling or the value format would still round-trip through the same code.
    void writtenText() {
        PresetFileWriter writer(presetPath());
        writePresetGroup(writer.settings(), "Preset2_4", QString::fromUtf8("混响"),
                         newPresetValues(PanelInput::MicIn));
        // Changes made through writer.settings() reach the preset file with commit(), whose result
        // has to be checked.
        QVERIFY(writer.commit());
        const QList<QByteArray> lines = readFile(presetPath()).split('\n');
        // Whole lines are compared, so "checkBox_F1_3=true" cannot be satisfied by part of a
        // longer line. The line is also the failure message, which tells which one is missing.
        for (const char* line : {"[Preset2_4]", "verticalSlider_line_3_3=90", "checkBox_F1_3=true",
                                 "checkBox_F1_4=false", "comboBox_F1_10=Peaking",
                                 "mic_gain_mute=false", "horizontalSlider_line_6_1=89"})
            QVERIFY2(lines.contains(line), line);
        // The name has to stand in the file as UTF-8 text, not as the \x escapes that QSettings
        // can write for characters outside ASCII.
        QVERIFY(readFile(presetPath()).contains("Name=" + QString::fromUtf8("混响").toUtf8()));
    }

    // Names that the INI format or QSettings treats specially: a bare comma splits a value into a
    // list, blanks at the ends are trimmed without quotes, and "@" starts the notation for typed
    // values. A slash separates groups in a key and General is a section with its own meaning,
    // which matters as soon as a name is used as more than a value.
    void hardNamesRoundTrip_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QString::fromUtf8("混响");
        QTest::newRow("comma") << "a, b";
        QTest::newRow("blanks") << " x ";
        QTest::newRow("at") << "@y";
        QTest::newRow("slash") << "a/b";
        QTest::newRow("General") << "General";
        QTest::newRow("quote and equals") << "a=\"b\"";
    }
    void hardNamesRoundTrip() {
        QFETCH(QString, name);
        {
            // The block ends the writer before the file is copied, so the copy shows what is on
            // disk once the write is over.
            PresetFileWriter writer(presetPath());
            writePresetGroup(writer.settings(), "Preset1", name,
                             newPresetValues(PanelInput::LineIn));
            QVERIFY(writer.commit());
        }
        // Read from a copy at another path, so nothing comes from the cache.
        const QString copy = dir_->path() + "/copy.ini";
        QVERIFY(QFile::copy(presetPath(), copy));
        QSettings settings(copy, QSettings::IniFormat);
        // Exactly one entry is expected: a name split at its comma or stripped of its blanks would
        // differ here.
        QCOMPARE(presetListNames(settings, PanelInput::LineIn), QStringList{name});
        QCOMPARE(findPresetGroup(settings, name, PanelInput::LineIn, PresetLookup::OwnKindFirst),
                 QString("Preset1"));
    }

    void writeFailureIsSeen_data() {
        QTest::addColumn<bool>("unreadable");
        // Root ignores permissions: a directory in the file's place makes
        // every write fail.
        QTest::newRow("a directory in the file's place") << false;
        // A file whose every read fails (with an I/O error, for root too):
        // writing back what the read gave would drop every other preset.
        QTest::newRow("a file that cannot be read") << true;
    }
    // Both rows must fail already on opening. A writer that started from an empty state after a
    // failed read could commit a file without the presets that were there.
    void writeFailureIsSeen() {
        QFETCH(bool, unreadable);
        if (unreadable) {
            // Making a link does not create the folder it goes into, so that folder comes first.
            QVERIFY(QDir().mkpath(QFileInfo(presetPath()).absolutePath()));
            QVERIFY(QFile::link("/proc/self/mem", presetPath()));
        } else {
            // mkpath() on the full file path makes a directory that is itself named Preset.ini.
            QVERIFY(QDir().mkpath(presetPath()));
        }
        PresetFileWriter writer(presetPath());
        QVERIFY(!writer.isOpen());
        // commit() on a writer that did not open has to return false too, since a caller may look
        // at that result alone.
        QVERIFY(!writer.commit());
        // What stood at the path must still be there: the directory in one row, the link in the
        // other. A write that renamed a new file over the link would turn it into a regular file.
        QCOMPARE(QFileInfo(presetPath()).isDir(), !unreadable);
        QCOMPARE(QFileInfo(presetPath()).isSymLink(), unreadable);
    }

    void failedWriteLeavesNoTrace() {
        // A write that fails after a good read (here: the process may not
        // write files that large) must neither change the file nor show the
        // failed change to the next reader.
        const QByteArray before = "[Preset1]\nName=A\n";
        QCOMPARE(writeFile(presetPath(), before), QString());
        {
            PresetFileWriter writer(presetPath());
            // The writer opens before the limit is set, so the read succeeds and it is the write
            // that fails.
            QVERIFY(writer.isOpen());
            writePresetGroup(writer.settings(), "Preset2", "B",
                             newPresetValues(PanelInput::LineIn));
            // The old text is 17 bytes, so files may grow to 33, far less than a group with 81
            // keys needs. The limit is made after the writer and so destroyed before it: the
            // checks below also cover what the writer does on its way out, when large writes work
            // again.
            FileSizeLimit limit(before.size() + 16);
            QVERIFY(!writer.commit());
        }
        // Compares bytes, not presets: a file cut off at the limit would fail here even if it
        // still parsed.
        QCOMPARE(readFile(presetPath()), before);
        // Opens the same path on purpose. QSettings shares parsed state between objects for one
        // path, so a Preset2 left over from the failed write would show here.
        QSettings settings(presetPath(), QSettings::IniFormat);
        QCOMPARE(settings.childGroups(), QStringList{"Preset1"});
        // And the next write works.
        PresetFileWriter writer(presetPath());
        // With no values given the group still comes into being, which keeps this second write
        // small; the check below needs just the group names.
        writePresetGroup(writer.settings(), "Preset3", "C", {});
        QVERIFY(writer.commit());
        QSettings after(presetPath(), QSettings::IniFormat);
        QCOMPARE(after.childGroups(), (QStringList{"Preset1", "Preset3"}));
    }

    // QSettings reports lines it cannot parse as a format error in its status. That is no failed
    // write: taking it for one would make a file with a single damaged line impossible to save to.
    void badLineIsNoWriteFailure() {
        QCOMPARE(writeFile(presetPath(), "[Preset1]\nName=A\n[broken\n=\n"), QString());
        PresetFileWriter writer(presetPath());
        writePresetGroup(writer.settings(), "Preset2", "B", newPresetValues(PanelInput::LineIn));
        QVERIFY(writer.commit());
        QSettings again(presetPath(), QSettings::IniFormat);
        QCOMPARE(findPresetGroup(again, "B", PanelInput::LineIn, PresetLookup::OwnKindFirst),
                 QString("Preset2"));
    }

    // Run for a plain file and for a link, because the working copy has to be made beside the real
    // file and not beside the link.
    void writeBesideTheFile_data() {
        QTest::addColumn<bool>("linked");
        QTest::newRow("the preset file") << false;
        QTest::newRow("a link to the preset file") << true;
    }
    void writeBesideTheFile() {
        QFETCH(bool, linked);
        // A temporary folder that exists but where no file can be made, for root too.
        const EnvironmentOverride tmp("TMPDIR", "/proc");
        // In the linked row the real file lies in another folder. Permissions and leftovers are
        // checked there, since this is where the write ends up.
        const QString real = linked ? dir_->path() + "/elsewhere/real.ini" : presetPath();
        QCOMPARE(writeFile(real, "[Preset1]\nName=A\n"), QString());
        if (linked) {
            QVERIFY(QDir().mkpath(QFileInfo(presetPath()).absolutePath()));
            QVERIFY(QFile::link(real, presetPath()));
        }
        // Owner read and write, group read (the "User" flags only say what this process may do).
        const QFileDevice::Permissions permissions =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        // QFile::permissions() also reports what the current user may do. These flags depend on
        // who runs the test, so they are masked out before the comparison.
        const QFileDevice::Permissions ours =
            QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        // Group read without group write is set here so that a replacement file made with other
        // permissions shows up in the check after the write.
        QVERIFY(QFile::setPermissions(real, permissions));
        {
            PresetFileWriter writer(presetPath());
            QVERIFY(writer.isOpen());
            writePresetGroup(writer.settings(), "Preset2", "B", {});
            QVERIFY(writer.commit());
        }
        const QString copy = dir_->path() + "/check.ini";
        // The copy is read through a path QSettings has not seen, so the groups come from the disk
        // and not from the writer's cached state.
        QVERIFY(QFile::copy(real, copy));
        QCOMPARE(QSettings(copy, QSettings::IniFormat).childGroups(),
                 (QStringList{"Preset1", "Preset2"}));
        // Renaming the working copy onto presetPath() itself would replace the link by a file and
        // leave the real file old.
        QCOMPARE(QFileInfo(presetPath()).isSymLink(), linked);
        QCOMPARE(QFile::permissions(real) & ~ours, permissions);
        // The working copy went into the file's place: nothing is left behind.
        QCOMPARE(QDir(presetWorkFolderPath(real)).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void linksShareTheTargetsLock_data() {
        QTest::addColumn<QString>("holder"); // the path a write under way went through
        QTest::addColumn<QString>("other");  // the path another panel uses
        QTest::newRow("two links") << "link"
                                   << "link2";
        QTest::newRow("the file, then a link") << "real"
                                               << "link";
        QTest::newRow("a link, then the file") << "link"
                                               << "real";
    }
    // The lock belongs to the file a path leads to, not to the path. Were it made beside each
    // link, two panels using different links would both get a lock and one would overwrite the
    // other's presets.
    void linksShareTheTargetsLock() {
        QFETCH(QString, holder);
        QFETCH(QString, other);
        const QString real = dir_->path() + "/elsewhere/real.ini";
        const QByteArray text = "[Preset1]\nName=A\n";
        QCOMPARE(writeFile(real, text), QString());
        // The row names "real", "link" and "link2" stand for these paths; "link" is the place
        // where the preset file is normally looked for.
        const QHash<QString, QString> paths = {
            {"real", real}, {"link", presetPath()}, {"link2", dir_->path() + "/other/Preset.ini"}};
        for (const QString& link : {paths["link"], paths["link2"]}) {
            QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
            QVERIFY(QFile::link(real, link));
        }
        // A write under way through one path: it holds the lock and its copy.
        PresetFileLock held(paths[holder], 0);
        // The timeout 0 means one attempt without waiting, here and for the second lock below, so
        // the test cannot stall on a lock it holds itself.
        QVERIFY(held.isLocked());
        PresetWorkingCopy copy(paths[holder], text);
        QVERIFY(copy.isMade());
        // Through the other path the lock is taken, and the copy is no leftover.
        QVERIFY(!PresetFileLock(paths[other], 0).isLocked());
        // A copy counts as leftover only if no live writer holds the lock. With the lock found
        // through the other path, 0 files are removed and the copy under way survives.
        QCOMPARE(removeLeftoverWorkingCopies(paths[other]), 0);
        QVERIFY(QFileInfo::exists(copy.path()));
        QVERIFY(QFileInfo::exists(real + ".lock"));
        QVERIFY(!QFileInfo::exists(presetPath() + ".lock"));
        // All three paths must name this one lock file; the two checks above show that it is
        // really made there and not beside the link.
        QCOMPARE(presetLockFilePath(paths[other]), real + ".lock");
    }

    // A link's relative target starts at the real folder of that link. In the longest row,
    // Preset_config leads to deep/presets, from there to deep/hop/Preset.ini, and on to
    // sub/../../../../real. Since sub is w/x/y/z, four steps up end in the test folder and give
    // real/Preset.ini. Shortening "sub/.." as text would end somewhere else.
    void linkChainsLeadWhereTheSystemGoes_data() {
        // Links made before the write: each is "where -> what it holds"; the
        // preset file is reached through them and the preset file's true
        // place is "real/Preset.ini". Paths are the test folder's.
        QTest::addColumn<QStringList>("links");
        QTest::newRow("an absolute link")
            << QStringList{"Preset_config/Preset.ini -> @/real/Preset.ini"};
        QTest::newRow("a relative link")
            << QStringList{"Preset_config/Preset.ini -> ../real/Preset.ini"};
        // Two links, one relative and one absolute: following a single step would stop at
        // hop/Preset.ini, which is itself a link.
        QTest::newRow("a link to a link to the file") << QStringList{
            "Preset_config/Preset.ini -> ../hop/Preset.ini", "hop/Preset.ini -> @/real/Preset.ini"};
        // ".." after the linked folder goes up from where the folder really is.
        QTest::newRow("a relative link in a linked folder") << QStringList{
            "Preset_config -> deep/presets", "deep/presets/Preset.ini -> ../../real/Preset.ini"};
        // Written out, "sub/../../../.." goes up from hop; the system goes up from
        // where sub leads.
        QTest::newRow("a linked folder, then a relative chain") << QStringList{
            "Preset_config -> deep/presets", "deep/presets/Preset.ini -> ../hop/Preset.ini",
            "deep/hop/sub -> @/w/x/y/z", "deep/hop/Preset.ini -> sub/../../../../real/Preset.ini"};
        // Preset_config leads through lnk to deep/presets, from where "../../real" is the test
        // folder's real. Counted from Preset_config as written, two steps up would leave the test
        // folder.
        QTest::newRow("a relative link in a linked folder of a linked folder")
            << QStringList{"lnk -> deep", "Preset_config -> lnk/presets",
                           "deep/presets/Preset.ini -> ../../real/Preset.ini"};
    }
    void linkChainsLeadWhereTheSystemGoes() {
        QFETCH(QStringList, links);
        const QString base = dir_->path();
        const QString real = base + "/real/Preset.ini";
        QCOMPARE(writeFile(real, "[Preset1]\nName=A\n"), QString());
        // The order of the rows' links matters: a folder link comes before the links that lie
        // inside the folder it leads to.
        for (const QString& link : links) {
            const QStringList parts = link.split(" -> ");
            const QString where = base + "/" + parts[0];
            QVERIFY(QDir().mkpath(QFileInfo(where).absolutePath()));
            QString target = parts[1];
            // "@" is replaced at run time because the temporary folder's path is not known when
            // the rows are made.
            target.replace("@", base);
            // A link to a folder: the folder is made first.
            if (!target.endsWith(".ini"))
                QVERIFY(QDir().mkpath(target.startsWith("/")
                                          ? target
                                          : QFileInfo(where).absolutePath() + "/" + target));
            // symlink() stores the target text exactly as given, so a relative target stays
            // relative and its ".." steps are left for the system to follow.
            QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                               QFile::encodeName(where).constData()),
                     0);
        }
        // The chain leads to the real file, as the system reads it.
        QCOMPARE(readFile(presetPath()), QByteArray("[Preset1]\nName=A\n"));
        // The lock path must come out beside the real file for every chain, which shows that the
        // links are resolved before the lock is taken.
        QCOMPARE(presetLockFilePath(presetPath()), real + ".lock");
        // A list of everything below the test folder before the writes; compared with the one
        // taken afterwards, it shows stray files wherever a wrongly followed link may have put
        // them. Folders behind links are listed but not entered, as the iterator is not told to
        // follow links.
        QStringList before;
        QDirIterator all(base,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
        while (all.hasNext())
            before << all.next();
        {
            PresetFileWriter writer(presetPath());
            QVERIFY(writer.isOpen());
            writePresetGroup(writer.settings(), "Preset2", "B", {});
            QVERIFY(writer.commit());
        }
        // The second way of writing, replacing the whole file, goes through the same chain. Its
        // text is built from the real file, so it contains Preset2 only if the first write arrived
        // there.
        QCOMPARE(int(replacePresetFileWith(presetPath(), readFile(real) + "[Preset3]\nName=C\n")),
                 int(PresetReplaceResult::Replaced));
        // Both writes reached the real file; every link is still a link.
        const QString copy = base + "/check.ini";
        QVERIFY(QFile::copy(real, copy));
        QCOMPARE(QSettings(copy, QSettings::IniFormat).childGroups(),
                 (QStringList{"Preset1", "Preset2", "Preset3"}));
        // The check copy is the test's own file and has to go before the second listing, where it
        // would count as an extra.
        QVERIFY(QFile::remove(copy));
        // The part before " -> " is where the link was made. Folder links are checked as well as
        // those to the file.
        for (const QString& link : links)
            QCOMPARE(kindOf(base + "/" + link.split(" -> ")[0]), QString("link"));
        // And nothing was made anywhere else but the real file's work folder.
        QStringList after;
        QDirIterator again(base,
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (again.hasNext())
            after << again.next();
        // The real file's work folder is the one permitted addition. A lock file or a working copy
        // left behind would make the lists differ. Both are sorted, because the iterator promises
        // no order.
        before << presetWorkFolderPath(real);
        before.sort();
        after.sort();
        QCOMPARE(after, before);
    }

    void linkChangedDuringAWrite_data() {
        QTest::addColumn<bool>("replace"); // a whole-file replace, else a write of presets
        QTest::newRow("a write of presets") << false;
        QTest::newRow("a whole-file replace") << true;
    }
    // The target is settled once per write. Were the link followed again at the end, presets read
    // from first would land in second, which is not locked and whose own preset would be lost.
    void linkChangedDuringAWrite() {
        QFETCH(bool, replace);
        // The preset file is a link to first; while a write holds first's
        // lock (and has read first), the link is turned to second.
        const QString first = dir_->path() + "/first/Preset.ini";
        const QString second = dir_->path() + "/second/Preset.ini";
        const QByteArray secondText = "[Preset1]\nName=Second\n";
        QCOMPARE(writeFile(first, "[Preset1]\nName=First\n"), QString());
        QCOMPARE(writeFile(second, secondText), QString());
        QVERIFY(QDir().mkpath(presetFolderPath()));
        QVERIFY(QFile::link(first, presetPath()));
        // Counts the hook's runs, as a hook that is not reached would leave the link alone and let
        // the test pass without testing anything.
        int calls = 0;
        // Runs in the middle of the write, at a point where first's lock file exists. A failed
        // check in here leaves just the lambda, but Qt Test still records the failure.
        setPresetWriteHookForTesting([&] {
            ++calls;
            QVERIFY(QFileInfo::exists(first + ".lock"));
            // remove() on a link deletes the link and not the file it leads to, so first keeps its
            // content.
            QVERIFY(QFile::remove(presetPath()));
            QVERIFY(QFile::link(second, presetPath()));
        });
        // The hook refers to local variables of this test. It is cleared on every way out, also
        // after a failed check, or a later write would call it with dangling references.
        const auto restore = qScopeGuard([] { setPresetWriteHookForTesting({}); });
        if (replace) {
            QCOMPARE(int(replacePresetFileWith(presetPath(),
                                               "[Preset1]\nName=First\n[Preset2]\nName=B\n")),
                     int(PresetReplaceResult::Replaced));
        } else {
            PresetFileWriter writer(presetPath());
            QVERIFY(writer.isOpen());
            writePresetGroup(writer.settings(), "Preset2", "B", {});
            QVERIFY(writer.commit());
        }
        QCOMPARE(calls, 1);
        // The write went, whole, to the file whose lock it held and that it
        // read; the other file keeps its presets.
        const QString copy = dir_->path() + "/check.ini";
        // Reads first by its own path through a copy, since presetPath() leads to second by now.
        QVERIFY(QFile::copy(first, copy));
        QSettings settings(copy, QSettings::IniFormat);
        QCOMPARE(settings.childGroups(), (QStringList{"Preset1", "Preset2"}));
        QCOMPARE(settings.value("Preset1/Name").toString(), QString("First"));
        // Compared byte for byte: second must not even have been rewritten with the same presets.
        QCOMPARE(readFile(second), secondText);
    }

    void wholeFileReplaceTakesOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind"); // what is at the path before
        QTest::addColumn<bool>("replaced");
        QTest::newRow("nothing") << "missing" << true;
        QTest::newRow("a regular file") << "regular" << true;
        QTest::newRow("a link to a regular file") << "link" << true;
        QTest::newRow("a link that leads nowhere") << "dangling" << true;
        QTest::newRow("a relative link in a linked folder") << "linked folder" << true;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a device node") << "device" << false;
        QTest::newRow("a link to a FIFO") << "link to fifo" << false;
        QTest::newRow("a link to a device node") << "link to device" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a link loop") << "loop" << false;
    }
    // Replacing by rename would work on a FIFO or a device node too and put a plain file in its
    // place. So the kind of what the path leads to decides: a regular file or nothing there is
    // accepted, anything else is refused and stays.
    void wholeFileReplaceTakesOnlyRegularFiles() {
        QFETCH(QString, kind);
        QFETCH(bool, replaced);
        // Not const, because the row with the linked folder goes through another path.
        QString file = dir_->path() + "/out.ini";
        const QString node = dir_->path() + "/elsewhere/node";
        const QByteArray text = "[Preset1]\nName=A\n";
        // "keep" leads to "data/keep", whose link names "../shared/out.ini":
        // "data/shared/out.ini" for the system, while "shared" in the test
        // folder is where the link's text leads when read as written.
        const QString real = dir_->path() + "/data/shared/out.ini";
        const QString decoy = dir_->path() + "/shared";
        QString nodeKind = kind;
        // Leaves the kind of the node itself: "link to fifo" becomes "fifo", while "link" has no
        // such prefix and stays.
        nodeKind.remove("link to ");
        if (kind == "regular") {
            QCOMPARE(writeFile(file, "old"), QString());
        } else if (kind == "link") {
            QCOMPARE(writeFile(node, "old"), QString());
            QVERIFY(QFile::link(node, file));
        } else if (kind == "dangling") {
            // The link's target does not exist, but the folder for it does, so the replace can
            // create the file where the link points.
            QVERIFY(QFile::link(node, file));
            QVERIFY(QDir().mkpath(QFileInfo(node).absolutePath()));
        } else if (kind == "linked folder") {
            QCOMPARE(writeFile(real, "old"), QString());
            QVERIFY(QDir().mkpath(dir_->path() + "/data/keep"));
            QVERIFY(QDir().mkpath(decoy));
            file = dir_->path() + "/keep/out.ini";
            QCOMPARE(::symlink("data/keep", QFile::encodeName(dir_->path() + "/keep").constData()),
                     0);
            QCOMPARE(::symlink("../shared/out.ini", QFile::encodeName(file).constData()), 0);
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == "loop") {
            // The two links point at each other, so following them never reaches a file. That must
            // end in a refusal and not in an endless walk.
            QVERIFY(QFile::link(node, file));
            QVERIFY(QDir().mkpath(QFileInfo(node).absolutePath()));
            QVERIFY(QFile::link(file, node));
        } else if (kind != "missing") {
            // In the "link to" rows the node is made at the far end and the link is added below;
            // otherwise it stands at the path itself.
            const QString at = kind.startsWith("link") ? node : file;
            if (!makeNode(at, nodeKind)) {
                // Making a device node takes rights that an ordinary user lacks, so that row may
                // be skipped. A FIFO needs none, and failing to make one is an error.
                QVERIFY(nodeKind != "fifo");
                QSKIP("no device node can be made here");
            }
            if (at != file)
                QVERIFY(QFile::link(node, file));
        }
        // Taken before the replace, because the later check compares the kind at the path with
        // what it was. The exception is "missing", which becomes a regular file.
        const QString before = kindOf(file);
        // The feeder gets the FIFO's own path, at the far end of the link where there is one, and
        // an empty path in rows without a FIFO.
        FifoFeeder feeder(nodeKind == "fifo" ? (kind.startsWith("link") ? node : file) : QString());
        QCOMPARE(replaceWholeFile(file, text), replaced);
        feeder.stop();
        QVERIFY(!feeder.fed());
        // A link stays a link; a node stays what it was.
        QCOMPARE(kindOf(file), before == "missing" ? QString("regular") : before);
        // Read back only after a success: opening a FIFO for reading waits for a writer, and a
        // folder has no content to compare.
        if (replaced)
            QCOMPARE(readFile(file), text);
        if (kind.startsWith("link to"))
            QCOMPARE(kindOf(node), nodeKind);
        if (kind == "linked folder") {
            // The text must arrive where the system follows the links to, and the decoy folder
            // must stay empty, not even holding a temporary file.
            QCOMPARE(readFile(real), text);
            QCOMPARE(QDir(decoy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
        // Temporary files named after the target, such as "out.ini." with a suffix, must be gone
        // after success and refusal alike.
        QCOMPARE(QDir(dir_->path()).entryList({"*.ini.*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void notRegularFileIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("linked");
        QTest::newRow("a link to a FIFO") << "fifo" << true;
        QTest::newRow("a link to a device node") << "device" << true;
        QTest::newRow("a FIFO in the file's place") << "fifo" << false;
    }
    // Both ways of writing must refuse such a target before they ask for the lock or open the
    // node, as either could leave the panel waiting.
    void notRegularFileIsLeftAlone() {
        QFETCH(QString, kind);
        QFETCH(bool, linked);
        const QString node = linked ? dir_->path() + "/elsewhere/node" : presetPath();
        if (!makeNode(node, kind)) {
            QVERIFY(kind != "fifo");
            QSKIP("no device node can be made here");
        }
        if (linked) {
            QVERIFY(QDir().mkpath(QFileInfo(presetPath()).absolutePath()));
            QVERIFY(QFile::link(node, presetPath()));
        }
        TraceRecorder trace;
        // Another panel holds the lock: a write that asked for it would wait
        // and then say so.
        QLockFile held(presetLockFilePath(presetPath()));
        // Held by the test itself throughout, so code that asked for the lock first would run into
        // it and leave the trace looked for below.
        QVERIFY(held.tryLock(0));
        FifoFeeder feeder(kind == "fifo" ? node : QString());
        {
            PresetFileWriter writer(presetPath());
            QVERIFY(!writer.isOpen());
            QVERIFY(!writer.commit());
        }
        // The caller gets a result of its own for this case and can tell it from a lock that is
        // taken or a write that failed.
        QCOMPARE(int(replacePresetFileWith(presetPath(), "[Preset1]\nName=B\n")),
                 int(PresetReplaceResult::NotRegularFile));
        feeder.stop();
        QVERIFY(!feeder.fed());
        // Two lines for the writer and the replace together: the refusal is reported, and commit()
        // on the refused writer does not add to the count.
        QCOMPARE(trace.lines().filter("Error: the preset file is not a regular file").size(), 2);
        QVERIFY2(trace.lines().filter("locked by another writer").isEmpty(),
                 qPrintable(trace.lines().join("\n")));
        // Nothing was put in the node's place, nothing is left beside it.
        QCOMPARE(kindOf(node), kind);
        // Checks both ends, the node and the path to it. In the row without a link they are the
        // same place.
        QCOMPARE(kindOf(presetPath()), linked ? QString("link") : kind);
        QCOMPARE(QDir(presetWorkFolderPath(node)).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void wholeFileReaderTakesOnlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a regular file") << "regular";
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a device node") << "device";
    }
    // A reader that opened a FIFO in the usual way would wait for a writer, perhaps forever, so
    // the kind has to be settled without a blocking open.
    void wholeFileReaderTakesOnlyRegularFiles() {
        QFETCH(QString, kind);
        const QString file = dir_->path() + "/file";
        const QByteArray text = "[Preset1]\nName=A\n";
        if (kind == "regular") {
            QCOMPARE(writeFile(file, text), QString());
        } else if (!makeNode(file, kind)) {
            QVERIFY(kind != "fifo");
            QSKIP("no device node can be made here");
        }
        FifoFeeder feeder(kind == "fifo" ? file : QString());
        // Filled beforehand to see what a refusal does to it: readWholeFile() leaves the caller's
        // bytes alone on failure, unlike readSettingsSource(), which empties them.
        QByteArray bytes = "left from before";
        const bool read = readWholeFile(file, &bytes);
        feeder.stop();
        QVERIFY(!feeder.fed());
        QCOMPARE(read, kind == "regular");
        QCOMPARE(bytes, read ? text : QByteArray("left from before"));
    }

    // The modes are octal literals. A new file gets 0666 without the umask's bits: 077 leaves
    // 0600, 022 leaves 0644 and 027 leaves 0640. A file that exists keeps its mode, so 0664 stays
    // 0664 even under 077.
    void newFileTakesTheUmask_data() {
        QTest::addColumn<bool>("replace"); // a whole-file replace, else a write of presets
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("before"); // the file's mode before, -1: no file yet
        QTest::addColumn<int>("mode");
        QTest::newRow("new, umask 077") << false << 077 << -1 << 0600;
        QTest::newRow("new, umask 022") << false << 022 << -1 << 0644;
        QTest::newRow("new, umask 027") << false << 027 << -1 << 0640;
        QTest::newRow("new by a replace, umask 077") << true << 077 << -1 << 0600;
        QTest::newRow("existing keeps its mode") << false << 077 << 0664 << 0664;
        QTest::newRow("existing keeps its mode in a replace") << true << 077 << 0604 << 0604;
    }
    // Files are replaced by a newly made working copy, whose own mode would otherwise show
    // through. The mode has to be carried over from an old file or worked out from the umask for a
    // new one.
    void newFileTakesTheUmask() {
        QFETCH(bool, replace);
        QFETCH(int, umask);
        QFETCH(int, before);
        QFETCH(int, mode);
        const QByteArray text = "[Preset1]\nName=A\n";
        if (before >= 0) {
            QCOMPARE(writeFile(presetPath(), text), QString());
            // chmod() is not subject to the umask, so the file starts with exactly the mode of the
            // row.
            QCOMPARE(::chmod(QFile::encodeName(presetPath()).constData(), mode_t(before)), 0);
        }
        // Set after the preparations and in force until the function ends, so it covers all the
        // files the write makes.
        const UmaskOverride mask{mode_t(umask)};
        if (replace) {
            QCOMPARE(int(replacePresetFileWith(presetPath(), text)),
                     int(PresetReplaceResult::Replaced));
        } else {
            PresetFileWriter writer(presetPath());
            QVERIFY(writer.isOpen());
            writePresetGroup(writer.settings(), "Preset2", "B", {});
            QVERIFY(writer.commit());
        }
        // Compared as octal text, so that a failure shows "644" and not 420.
        QCOMPARE(QString::number(modeOf(presetPath()), 8), QString::number(mode, 8));
    }

    void leftoverWorkingCopies_data() {
        QTest::addColumn<QString>("lock"); // who holds the preset file's lock
        QTest::addColumn<bool>("removed");
        QTest::newRow("nobody") << "none" << true;
        QTest::newRow("a live panel") << "live" << false;
        QTest::newRow("a panel that was killed") << "dead" << true;
    }
    // A copy left by a killed write may be removed, one that a running write still needs may not.
    // Nothing in the files tells them apart; whether the lock can be had does.
    void leftoverWorkingCopies() {
        QFETCH(QString, lock);
        QFETCH(bool, removed);
        QCOMPARE(writeFile(presetPath(), "[Preset1]\nName=A\n"), QString());
        const QString folder = presetWorkFolderPath(presetPath());
        // A killed write's copy, the temporary and lock files of its last
        // sync, and a file that is not ours.
        const QString copy = PresetWorkingCopy::namePrefix() + "4242-aBcDeF.ini";
        // The clean-up goes by the name prefix, so a copy's companions with a further suffix are
        // found as well. That makes 3 files to remove; notes.txt lacks the prefix and has to stay.
        const QStringList ours = {copy, copy + ".lock", copy + ".Xy12Zq"};
        for (const QString& name : ours + QStringList{"notes.txt"})
            QCOMPARE(writeFile(folder + "/" + name, "[Preset9]\nName=Half\n"), QString());
        // Creating the object takes no lock. Only the "live" row calls tryLock(), so in the others
        // the lock is free for the clean-up.
        QLockFile live(presetLockFilePath(presetPath()));
        if (lock == "live") {
            QVERIFY(live.tryLock(0));
        } else if (lock == "dead") {
            // The lock file of a process that has ended.
            QProcess ended;
            ended.start("true", {});
            QVERIFY(ended.waitForStarted());
            // Read while the process object still has it: once the process has finished,
            // processId() gives 0.
            const qint64 pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            // QLockFile stores the process id, the program's name and the host name on separate
            // lines. With this host and the id of an ended process the lock counts as stale and
            // can be taken over.
            QCOMPARE(writeFile(presetLockFilePath(presetPath()),
                               QByteArray::number(pid) + "\n" +
                                   QCoreApplication::applicationName().toUtf8() + "\n" +
                                   QSysInfo::machineHostName().toUtf8() + "\n"),
                     QString());
        }
        // The return value counts the removed files: 3 when the lock could be had, 0 while a live
        // panel holds it.
        QCOMPARE(removeLeftoverWorkingCopies(presetPath()), removed ? ours.size() : 0);
        QStringList expected{"notes.txt"};
        if (!removed)
            expected += ours;
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        QCOMPARE(readFile(presetPath()), QByteArray("[Preset1]\nName=A\n"));
        // The clean-up never leaves a lock behind.
        QCOMPARE(QFileInfo::exists(presetLockFilePath(presetPath())), lock == "live");
    }

    // The changes are made between the checks and the read, to show that a size learned beforehand
    // is not trusted: fewer or more bytes than expected make the read fail.
    void settingsSourceReadsWhatWasChecked_data() {
        QTest::addColumn<QString>("source"); // empty: a settings file of the test's
        QTest::addColumn<QString>("change"); // made between the checks and the read
        QTest::addColumn<int>("result");
        const int read = int(SettingsSourceResult::Read);
        const int failed = int(SettingsSourceResult::ReadFailed);
        QTest::newRow("unchanged") << ""
                                   << "" << read;
        QTest::newRow("cut while read") << ""
                                        << "cut" << failed;
        QTest::newRow("emptied while read") << ""
                                            << "empty" << failed;
        QTest::newRow("grown while read") << ""
                                          << "grow" << failed;
        // Its size (0) says nothing of what a read gives.
        QTest::newRow("a file of /proc") << "/proc/self/status"
                                         << "" << failed;
    }
    // The hook receives the open descriptor just before the read and alters the file by name, as
    // another program would.
    void settingsSourceReadsWhatWasChecked() {
        QFETCH(QString, source);
        QFETCH(QString, change);
        QFETCH(int, result);
        const QByteArray text =
            presetGroupText("Preset1", "A", true) + presetGroupText("Preset2_1", "M", false);
        if (source.isEmpty()) {
            source = dir_->path() + "/settings.ini";
            QCOMPARE(writeFile(source, text), QString());
        } else if (!QFileInfo::exists(source)) {
            // /proc is not there on every system, so a missing file skips the row instead of
            // failing it.
            QSKIP("no such file here");
        }
        int calls = 0;
        bool nonBlocking = false;
        // Starts as true when the row has no change to make; otherwise the hook has to set it,
        // which proves that the change really took place.
        bool changed = change.isEmpty();
        setSettingsSourceReadHookForTesting([&](int fd) {
            ++calls;
            // Every read stays non-blocking: a file whose reads wait fails at once.
            nonBlocking = (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
            const QByteArray name = QFile::encodeName(source);
            // Half the text is left, so the read meets the end of the file before the size seen in
            // the checks.
            if (change == "cut")
                changed = ::truncate(name.constData(), text.size() / 2) == 0;
            else if (change == "empty")
                changed = ::truncate(name.constData(), 0) == 0;
            else if (change == "grow")
                changed = writeFile(source + ".more", "[Preset9]\nName=Late\n").isEmpty() &&
                          ::truncate(name.constData(), text.size() + 20) == 0;
        });
        // Clears the hook on every way out, because it holds references to this function's
        // variables.
        const auto restore = qScopeGuard([] { setSettingsSourceReadHookForTesting({}); });
        QByteArray bytes = "left from before";
        QCOMPARE(int(readSettingsSource(source, &bytes)), result);
        // Reached once in every row, the failing ones too, which shows that the result comes from
        // the read and not from an earlier refusal.
        QCOMPARE(calls, 1);
        QVERIFY(changed);
        QVERIFY(nonBlocking);
        // On failure the caller's bytes are emptied, not left as they were and not filled with the
        // part already read, so half a settings file cannot be taken for a whole one.
        QCOMPARE(bytes, result == int(SettingsSourceResult::Read) ? text : QByteArray());
    }

    // Here the read itself got all the bytes, and the change comes afterwards. It has to be
    // noticed all the same, as the text may be a half-finished state of the writer's.
    void settingsSourceStillBeingWritten_data() {
        QTest::addColumn<QString>("change"); // made once the whole size was read
        QTest::addColumn<int>("result");
        QTest::newRow("unchanged") << "" << int(SettingsSourceResult::Read);
        QTest::newRow("written on") << "append" << int(SettingsSourceResult::ReadFailed);
        QTest::newRow("cut") << "cut" << int(SettingsSourceResult::ReadFailed);
        QTest::newRow("rewritten, same size") << "rewrite" << int(SettingsSourceResult::ReadFailed);
    }
    void settingsSourceStillBeingWritten() {
        QFETCH(QString, change);
        QFETCH(int, result);
        const QString source = dir_->path() + "/settings.ini";
        // What a writer has put there so far: a whole group, but not yet the file.
        const QByteArray text = presetGroupText("Preset1", "A", true);
        QCOMPARE(writeFile(source, text), QString());
        // A time of change the writer's next write is sure to differ from.
        const timespec earlier[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        // The first entry leaves the access time alone, the second sets the modification time far
        // into the past. Without it a write right after creation could fall into the same clock
        // tick and leave the time unchanged.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(source).constData(), earlier, 0), 0);
        int calls = 0;
        // Runs after the last byte was read and before the result is decided. The descriptor is
        // not needed, since the changes go through the file's name.
        setSettingsSourceAfterReadHookForTesting([&](int) {
            ++calls;
            const QByteArray name = QFile::encodeName(source);
            if (change == "append") {
                const int fd = ::open(name.constData(), O_WRONLY | O_APPEND);
                QVERIFY(fd >= 0);
                QCOMPARE(::write(fd, "[Preset2]\nName=B\n", 18), ssize_t(18));
                ::close(fd);
            } else if (change == "cut") {
                QCOMPARE(::truncate(name.constData(), text.size() / 2), 0);
            } else if (change == "rewrite") {
                // Opened without O_TRUNC, so the single byte overwrites the first one and the size
                // stays. The size cannot give this change away; the modification time set above
                // can.
                const int fd = ::open(name.constData(), O_WRONLY);
                QVERIFY(fd >= 0);
                QCOMPARE(::write(fd, "[", 1), ssize_t(1));
                ::close(fd);
            }
        });
        const auto restore = qScopeGuard([] { setSettingsSourceAfterReadHookForTesting({}); });
        QByteArray bytes = "left from before";
        QCOMPARE(int(readSettingsSource(source, &bytes)), result);
        QCOMPARE(calls, 1);
        // Although all the bytes were read, a change found afterwards throws them away and the
        // caller gets an empty array.
        QCOMPARE(bytes, result == int(SettingsSourceResult::Read) ? text : QByteArray());
    }

    // Checks the file of shipped presets as a whole: the names offered in the lists, and the
    // hidden factory copies behind the Default button with their keys and values.
    void shippedFile() {
        const QString path = dir_->path() + "/shipped/Preset.ini";
        QString error;
        QVERIFY2(writeShippedPresetFile(path, &error), qPrintable(error));
        QSettings settings(path, QSettings::IniFormat);
        // The built-in names such as lindf must not show up in the lists, which is why the full
        // lists are compared and not just searched.
        QCOMPARE(presetListNames(settings, PanelInput::LineIn), (QStringList{"Reverb1", "EQ1_3"}));
        QCOMPARE(presetListNames(settings, PanelInput::MicIn),
                 (QStringList{"Reverb2", "Chorus_Reverb", "Chorus1"}));
        const QStringList types = {"Peaking",  "Low Shelf",      "High Shelf",
                                   "Low Pass", "High Pass",      "Band Pass",
                                   "Notch",    "Low Pass Order", "High Pass Order"};
        // Built-in name -> (input, the list preset it is the factory copy of).
        const QList<std::tuple<QString, bool, QString>> builtins = {
            {"lindf", true, ""},         {"linre", true, "Reverb1"},
            {"lineq", true, "EQ1_3"},    {"micdf", false, ""},
            {"micre", false, "Reverb2"}, {"miccb", false, "Chorus_Reverb"},
            {"micch", false, "Chorus1"}};
        for (const auto& [builtin, line, listed] : builtins) {
            // Searched by name over all groups. Each built-in name is expected in a hidden group,
            // which the next checks confirm.
            const QString group = firstPresetGroupWithName(settings, builtin);
            QVERIFY2(!group.isEmpty(), qPrintable(builtin));
            QCOMPARE(int(presetGroupKind(group)), int(PresetGroupKind::Hidden));
            // QSettings gives the General section a meaning of its own for keys without a group,
            // so a factory copy must not be stored under such a name.
            QVERIFY(!group.startsWith("General"));
            const QStringList keys = line ? expectedLineKeys() : expectedMicKeys();
            settings.beginGroup(group);
            QStringList stored = settings.childKeys();
            // "Name" is stored beside the values but is not in the key tables, so it is taken out
            // before the comparison.
            stored.removeOne("Name");
            // Compared as sets, since childKeys() does not follow the order of the table. A key
            // too many fails as well as one that is missing.
            QCOMPARE(QSet<QString>(stored.begin(), stored.end()),
                     QSet<QString>(keys.begin(), keys.end()));
            QStringList values;
            for (const QString& key : keys)
                values << settings.value(key).toString();
            // Closed before the next search: with a group still open, firstPresetGroupWithName()
            // would look for its groups inside that one.
            settings.endGroup();
            // lindf and micdf are copies of no listed preset; they hold the values of a new one.
            // Those are already known from the expectation, so the rest of the loop is passed
            // over.
            if (listed.isEmpty()) {
                QCOMPARE(values, expectedNewValues(line));
                continue;
            }
            // The factory copy holds exactly what its list preset holds.
            settings.beginGroup(firstPresetGroupWithName(settings, listed));
            QStringList listedValues;
            for (const QString& key : keys)
                listedValues << settings.value(key).toString();
            settings.endGroup();
            // Both lists were read in the order of the key table, so comparing them in order
            // compares key by key.
            QCOMPARE(values, listedValues);
            // Values a control can take: a type name, a check state, 0..127.
            for (int i = 0; i < keys.size(); ++i) {
                // The key's prefix tells the kind of control: a combo box must hold one of the
                // nine type names, anything else a check state or a number in range. The failure
                // message names the key.
                if (keys[i].startsWith("comboBox"))
                    QVERIFY2(types.contains(values[i]), qPrintable(keys[i]));
                else if (values[i] != "true" && values[i] != "false")
                    QVERIFY2(values[i].toInt() >= 0 && values[i].toInt() <= 127,
                             qPrintable(keys[i]));
            }
        }
    }
};

// Starts the tests with a QCoreApplication and without a display. The application object is needed
// for applicationDirPath() and applicationName().
QTEST_GUILESS_MAIN(PresetFileTest)

#include "tst_presetfile.moc"
