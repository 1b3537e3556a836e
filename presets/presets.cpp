// The preset bars of both pages (lists, load, save, add, delete, Default) and
// the settings-file commands of the File menu.

#include "app/mainwindow.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QInputDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>
#include <QSlider>

namespace {

const QString kCurrentPreset = QStringLiteral("Current_Preset");

QComboBox* presetBox(MainWindow* window, PresetInput input) {
    return input == PresetInput::LineIn ? window->ui->preset_comboBox_line
                                        : window->ui->preset_comboBox_line2;
}

QString settingsFileFilter() {
    return MainWindow::tr("Config Files (*.ini);;All Files (*)");
}

// The control that a key stores, found by its object name anywhere in the window.
QObject* findPresetControl(MainWindow* window, const PresetKey& key) {
    switch (key.kind) {
    case PresetValueKind::Integer:
        return window->findChild<QSlider*>(key.name);
    case PresetValueKind::Boolean:
        return window->findChild<QCheckBox*>(key.name);
    case PresetValueKind::FilterType:
        return window->findChild<QComboBox*>(key.name);
    }
    return nullptr;
}

// The controls of the input's keys, one per key in key-table order. A search
// of the window's objects costs more than a whole load's other work, so each
// key is looked up once.
const QList<QObject*>& presetControls(MainWindow* window, PresetInput input) {
    QList<QObject*>& controls = window->presetControls[input == PresetInput::LineIn ? 0 : 1];
    if (controls.isEmpty()) {
        for (const PresetKey& key : presetKeys(input))
            controls.append(findPresetControl(window, key));
    }
    return controls;
}

// LINE IN names each filter control it cannot find; MIC IN skips them quietly.
void traceMissingControl(const PresetKey& key, PresetInput input) {
    if (input != PresetInput::LineIn || key.filter == 0)
        return;
    if (key.part == 0)
        qDebug() << "ComboBox comboBox2_F1_" << key.filter << " not found!";
    else if (key.part == 5)
        qDebug() << "CheckBox checkBox2_F1_" << key.filter << " not found!";
    else
        qDebug() << "Slider checkBox2_F1_" << key.filter
                 << QStringLiteral("_%1 not found!").arg(key.part).toUtf8().constData();
}

// Gives one control its value; its handler runs when the value changes.
void setControl(QObject* control, const PresetKey& key, const QVariant& value) {
    switch (key.kind) {
    case PresetValueKind::Integer:
        static_cast<QSlider*>(control)->setValue(value.toInt());
        break;
    case PresetValueKind::Boolean:
        static_cast<QCheckBox*>(control)->setChecked(value.toBool());
        break;
    case PresetValueKind::FilterType:
        // A text that is no item of the box (such as "Default") leaves it as it is.
        static_cast<QComboBox*>(control)->setCurrentText(value.toString());
        break;
    }
}

QVariant controlValue(QObject* control, const PresetKey& key) {
    switch (key.kind) {
    case PresetValueKind::Integer:
        return static_cast<QSlider*>(control)->value();
    case PresetValueKind::Boolean:
        return static_cast<QCheckBox*>(control)->isChecked();
    case PresetValueKind::FilterType:
        return static_cast<QComboBox*>(control)->currentText();
    }
    return QVariant();
}

// Moves the controls of the input to values (one per key, in key-table order).
// The controls' handlers send, and their pauses process events, so another
// load can start inside this one: one of the same input stops this one and
// the newer wins; one of the other input leaves this one running.
void applyPresetValues(MainWindow* window, PresetInput input,
                       const QList<QPair<int, QVariant>>& values, const QString& what) {
    int& counter = window->presetLoadGeneration[input == PresetInput::LineIn ? 0 : 1];
    const int generation = ++counter;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = presetControls(window, input);
    for (const auto& [index, value] : values) {
        const PresetKey& key = keys.at(index);
        QObject* control = controls.at(index);
        if (!control) {
            traceMissingControl(key, input);
            continue;
        }
        setControl(control, key, value);
        if (counter != generation) {
            qDebug() << "Preset load overtaken by a newer one:" << what;
            return;
        }
    }
}

// Loads the preset called name of the input, looked up in the given order.
// Returns false, changing and sending nothing, when no group holds it.
bool loadNamedPreset(MainWindow* window, const QString& name, PresetInput input,
                     PresetLookup order) {
    QList<QPair<int, QVariant>> values;
    {
        QSettings settings(window->getIniFilePath(), QSettings::IniFormat);
        const QString group = findPresetGroup(settings, name, input, order);
        qDebug() << "findGroupNameForPresetName(settings,PresetName)" << group;
        if (group.isEmpty()) {
            qDebug() << "Preset not found, nothing loaded:" << name;
            return false;
        }
        const QList<QVariant> read = readPresetValues(settings, group, input);
        for (int i = 0; i < read.size(); ++i)
            values.append({i, read.at(i)});
    }
    applyPresetValues(window, input, values, name);
    return true;
}

// The current values of the input's controls, in key-table order.
PresetValues currentPresetValues(MainWindow* window, PresetInput input) {
    PresetValues values;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = presetControls(window, input);
    for (int i = 0; i < keys.size(); ++i) {
        const PresetKey& key = keys.at(i);
        QObject* control = controls.at(i);
        if (!control) {
            traceMissingControl(key, input);
            continue;
        }
        values.append({key.name, controlValue(control, key)});
    }
    return values;
}

// The values a new preset stores. LINE IN writes a filter key only when its
// control exists; MIC IN writes every key.
PresetValues newPresetValuesFor(MainWindow* window, PresetInput input) {
    PresetValues values;
    const QList<PresetKey>& keys = presetKeys(input);
    const QList<QObject*>& controls = presetControls(window, input);
    for (int i = 0; i < keys.size(); ++i) {
        const PresetKey& key = keys.at(i);
        if (input == PresetInput::LineIn && key.filter != 0 && !controls.at(i)) {
            traceMissingControl(key, input);
            continue;
        }
        values.append({key.name, key.newValue});
    }
    return values;
}

// Writes a preset into the group of the input that holds entryName, or into a
// new group numbered above every other of the input when none does (or when
// entryName is empty). Never touches another preset's group.
bool writeNamedPreset(MainWindow* window, const QString& name, const QString& entryName,
                      PresetInput input, const PresetValues& values) {
    PresetFileWriter writer(window->getIniFilePath());
    if (!writer.isOpen())
        return false;
    QSettings& settings = writer.settings();
    QString group;
    if (!entryName.isEmpty()) {
        const QStringList own =
            presetGroupsWithName(settings, entryName, presetGroupKindFor(input));
        if (!own.isEmpty())
            group = own.first();
    }
    if (group.isEmpty())
        group = presetGroupName(input, nextPresetGroupNumber(settings, input));
    qDebug() << "Writing preset" << name << "to group" << group;
    writePresetGroup(settings, group, name, values);
    if (!writer.commit()) {
        qDebug() << "Error: the preset file could not be written" << window->getIniFilePath();
        return false;
    }
    return true;
}

void warnNotWritten(MainWindow* window, const QString& title) {
    QMessageBox::warning(window, title,
                         MainWindow::tr("The preset file could not be written:\n%1")
                             .arg(QDir::toNativeSeparators(window->getIniFilePath())),
                         QMessageBox::Ok);
}

QString askPresetName(MainWindow* window, const QString& title, const QString& label,
                      const QString& text, bool* accepted) {
    QInputDialog dialog(window);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text);
    dialog.setFont(QFont(QStringLiteral("Calibri")));
    *accepted = dialog.exec() == QDialog::Accepted;
    return dialog.textValue();
}

void warnPresetExists(MainWindow* window) {
    QMessageBox::warning(window, MainWindow::tr("Preset Exists"),
                         MainWindow::tr("The preset name already exists. Please choose a "
                                        "different name."),
                         QMessageBox::Ok);
}

// Add on either page: a name no list has yet, a new group with the new-preset
// values, then the new entry is appended and selected, which loads it.
void addPreset(MainWindow* window, PresetInput input, const QString& title) {
    QComboBox* box = presetBox(window, input);
    QComboBox* other =
        presetBox(window, input == PresetInput::LineIn ? PresetInput::MicIn : PresetInput::LineIn);
    bool accepted = false;
    const QString name =
        askPresetName(window, title, MainWindow::tr("New Preset Name:"), QString(), &accepted);
    if (!accepted || name.isEmpty())
        return;
    if (box->findText(name) >= 0 || other->findText(name) >= 0) {
        warnPresetExists(window);
        return;
    }
    // The file first: when it cannot be written the list stays as it was.
    if (!window->savePreset_new(name, presetKindName(input))) {
        warnNotWritten(window, MainWindow::tr("Add Failed"));
        return;
    }
    box->insertItem(box->count(), name);
    box->setCurrentIndex(box->count() - 1);
}

// Delete on either page: every group of the input that holds the name goes
// (or, when none does, the hidden one), the file is written, and only then
// does the entry leave the list, whose neighbour is loaded.
void deletePreset(MainWindow* window, PresetInput input, const QString& questionTitle,
                  const QString& successTitle, const QString& failureTitle) {
    QComboBox* box = presetBox(window, input);
    const QString name = box->currentText();
    if (name == kCurrentPreset || name.isEmpty())
        return;
    const auto answer = QMessageBox::question(
        window, questionTitle,
        MainWindow::tr("Are you sure you want to delete the preset '%1'?").arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    // The file's lock is held only within this block: the boxes come after.
    bool found = true;
    bool written = false;
    {
        PresetFileWriter writer(window->getIniFilePath());
        QStringList groups;
        if (writer.isOpen()) {
            groups = presetGroupsWithName(writer.settings(), name, presetGroupKindFor(input));
            if (groups.isEmpty()) {
                const QStringList hidden =
                    presetGroupsWithName(writer.settings(), name, PresetGroupKind::Hidden);
                if (!hidden.isEmpty())
                    groups.append(hidden.first());
            }
            found = !groups.isEmpty();
        }
        for (const QString& group : groups)
            writer.settings().remove(group);
        written = found && writer.commit();
    }
    if (!found) {
        QMessageBox::warning(window, failureTitle,
                             MainWindow::tr("The preset '%1' was not found.").arg(name),
                             QMessageBox::Ok);
        return;
    }
    if (!written) {
        warnNotWritten(window, failureTitle);
        return;
    }
    // The box may have moved to another entry while the question was open.
    const int index = box->findText(name);
    if (index >= 0)
        box->removeItem(index);
    QMessageBox::information(window, successTitle,
                             MainWindow::tr("The preset '%1' has been deleted.").arg(name),
                             QMessageBox::Ok);
}

// Default on either page: the built-in preset that goes with the entry shown.
void loadDefaultPreset(MainWindow* window, PresetInput input) {
    const auto answer =
        QMessageBox::question(window, MainWindow::tr("Reset to Default"),
                              MainWindow::tr("Do you want to reset to the default values?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    const QString shown = presetBox(window, input)->currentText();
    QString builtin;
    if (input == PresetInput::LineIn) {
        if (shown == QLatin1String("Reverb1"))
            builtin = QStringLiteral("linre");
        else if (shown == QLatin1String("EQ1_3"))
            builtin = QStringLiteral("lineq");
        else
            builtin = QStringLiteral("lindf");
    } else {
        if (shown == QLatin1String("Reverb2"))
            builtin = QStringLiteral("micre");
        else if (shown == QLatin1String("Chorus_Reverb"))
            builtin = QStringLiteral("miccb");
        else if (shown == QLatin1String("Chorus1"))
            builtin = QStringLiteral("micch");
        else
            builtin = QStringLiteral("micdf");
    }
    // The factory copies first, so a user preset of the same name cannot shadow them.
    if (!loadNamedPreset(window, builtin, input, PresetLookup::HiddenFirst))
        QMessageBox::warning(window, MainWindow::tr("Reset to Default"),
                             MainWindow::tr("The default preset '%1' was not found in the "
                                            "preset file.")
                                 .arg(builtin),
                             QMessageBox::Ok);
}

bool samePath(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies the preset file's bytes to target in one step (the target is
// replaced only when the whole copy has been written).
bool copyPresetFileTo(const QString& source, const QString& target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // A read that fails part way must not pass for a short file.
    if (in.error() != QFileDevice::NoError)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

} // namespace

QString MainWindow::getIniFilePath() const {
    QString path = presetFilePath();
    qDebug() << "Preset file:" << path;
    return path;
}

QString MainWindow::findGroupNameForPresetName(QSettings& settings, const QString& presetName) {
    return firstPresetGroupWithName(settings, presetName);
}

// ---- Lists

void MainWindow::initPresetComboBox() {
    const QString path = presetFilePath();
    removeLeftoverWorkingCopies(path);
    // A missing file counts as an empty one: both lists still get their
    // "Current_Preset" entry, which Add and the selection rely on.
    if (!QFileInfo::exists(path))
        qDebug() << "Error: Configuration file does not exist at" << path;
    QSettings settings(path, QSettings::IniFormat);
    const QStringList lineNames = presetListNames(settings, PresetInput::LineIn);
    const QStringList micNames = presetListNames(settings, PresetInput::MicIn);
    ui->preset_comboBox_line->clear();
    ui->preset_comboBox_line2->clear();
    ui->preset_comboBox_line->insertItem(ui->preset_comboBox_line->count(), kCurrentPreset);
    ui->preset_comboBox_line2->insertItem(ui->preset_comboBox_line2->count(), kCurrentPreset);
    for (const QString& name : lineNames)
        ui->preset_comboBox_line->insertItem(ui->preset_comboBox_line->count(), name);
    for (const QString& name : micNames)
        ui->preset_comboBox_line2->insertItem(ui->preset_comboBox_line2->count(), name);
}

void MainWindow::on_preset_comboBox_line_currentIndexChanged(int) {}

void MainWindow::on_preset_comboBox_line_currentIndexChanged(const QString& arg1) {
    qDebug() << arg1;
    loadPreset(arg1, QStringLiteral("Preset"));
}

void MainWindow::on_preset_comboBox_line_currentTextChanged(const QString& arg1) {
    if (arg1 == kCurrentPreset || arg1.isEmpty())
        return;
    qDebug() << arg1;
    loadPreset(arg1, QStringLiteral("Preset"));
}

void MainWindow::on_preset_comboBox_line2_currentIndexChanged(int) {}

void MainWindow::on_preset_comboBox_line2_currentIndexChanged(const QString& arg1) {
    loadPreset(arg1, QStringLiteral("Preset2"));
}

void MainWindow::on_preset_comboBox_line2_currentTextChanged(const QString& arg1) {
    if (arg1 == kCurrentPreset || arg1.isEmpty())
        return;
    qDebug() << arg1;
    loadPreset(arg1, QStringLiteral("Preset2"));
}

// ---- Load and save

void MainWindow::loadPreset(const QString& presetName, const QString& kind) {
    PresetInput input;
    if (!presetInputForKind(kind, &input))
        return;
    loadNamedPreset(this, presetName, input, PresetLookup::OwnKindFirst);
}

bool MainWindow::savePreset(const QString& presetName, const QString& kind) {
    PresetInput input;
    if (!presetInputForKind(kind, &input))
        return false;
    return writeNamedPreset(this, presetName, presetBox(this, input)->currentText(), input,
                            currentPresetValues(this, input));
}

bool MainWindow::savePreset_new(const QString& presetName, const QString& kind) {
    PresetInput input;
    if (!presetInputForKind(kind, &input))
        return false;
    return writeNamedPreset(this, presetName, QString(), input, newPresetValuesFor(this, input));
}

void MainWindow::savePresetWithName(const QString& kind, QComboBox* box) {
    if (!box) {
        qDebug() << "Error: ComboBox pointer is null!";
        return;
    }
    PresetInput input;
    if (!presetInputForKind(kind, &input))
        return;
    const QString entryName = box->currentText();
    if (entryName == kCurrentPreset || entryName.isEmpty())
        return;
    bool accepted = false;
    const QString name =
        askPresetName(this, tr("Save Preset"), tr("Preset Name:"), entryName, &accepted);
    if (!accepted || name.isEmpty()) {
        qDebug() << "end";
        return;
    }
    qDebug() << (input == PresetInput::LineIn ? "Saving to Preset group."
                                              : "Saving to Preset2 group.");
    if (box->findText(name) >= 0 && name != entryName) {
        warnPresetExists(this);
        return;
    }
    // The entry the dialog was opened for, even if the box moved meanwhile.
    if (!writeNamedPreset(this, name, entryName, input, currentPresetValues(this, input))) {
        warnNotWritten(this, tr("Save Failed"));
        return;
    }
    if (input == PresetInput::LineIn)
        qDebug() << "newPresetName:" << name << box->currentText();
    const int index = box->findText(entryName);
    if (index >= 0)
        box->setItemText(index, name);
    qDebug() << "end";
}

void MainWindow::on_save_pushButton_clicked() {
    savePresetWithName(QStringLiteral("Preset"), ui->preset_comboBox_line);
}

void MainWindow::on_save_pushButton2_clicked() {
    savePresetWithName(QStringLiteral("Preset2"), ui->preset_comboBox_line2);
}

// ---- Add, delete, Default

void MainWindow::on_ad_preset_2_clicked() {
    addPreset(this, PresetInput::LineIn, tr("Add Line Preset"));
}

void MainWindow::on_ad_preset_clicked() {
    addPreset(this, PresetInput::MicIn, tr("Add Mic Preset"));
}

void MainWindow::on_ed_preset_2_clicked() {
    deletePreset(this, PresetInput::LineIn, tr("Delete Line Preset"), tr("Deletion Successful"),
                 tr("Deletion Failed"));
}

void MainWindow::on_ed_preset_clicked() {
    deletePreset(this, PresetInput::MicIn, tr("Delete Mic Preset"), tr("Delete Successful"),
                 tr("Delete Failed"));
}

void MainWindow::on_pushButton_default_6_clicked() {
    loadDefaultPreset(this, PresetInput::LineIn);
}

void MainWindow::on_pushButton_default_clicked() {
    loadDefaultPreset(this, PresetInput::MicIn);
}

// ---- Settings files

void MainWindow::on_actionOpen_triggered() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Load Settings"), QString(), settingsFileFilter(),
                                     nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) {
        qDebug() << "No file selected.";
        return;
    }
    const QString presetPath = getIniFilePath();
    const QString folder = QFileInfo(presetPath).absolutePath();
    if (!QDir().mkpath(folder)) {
        QMessageBox::warning(
            this, tr("Error"),
            tr("Failed to create the folder %1.").arg(QDir::toNativeSeparators(folder)),
            QMessageBox::Ok);
        return;
    }
    QByteArray bytes;
    const QString shown = QDir::toNativeSeparators(chosen);
    switch (readSettingsSource(chosen, &bytes)) {
    case SettingsSourceResult::Read:
        break;
    case SettingsSourceResult::CannotOpen:
        QMessageBox::warning(this, tr("Error"), tr("Failed to open the source file."),
                             QMessageBox::Ok);
        return;
    case SettingsSourceResult::NotRegularFile:
        QMessageBox::warning(this, tr("Error"),
                             tr("%1 is not a regular file, so it cannot be a settings file. The "
                                "presets were left as they were.")
                                 .arg(shown),
                             QMessageBox::Ok);
        return;
    case SettingsSourceResult::TooLarge:
        QMessageBox::warning(this, tr("Error"),
                             tr("%1 is larger than %2 MB, more than any settings file holds. "
                                "The presets were left as they were.")
                                 .arg(shown)
                                 .arg(kMaxSettingsFileSize / (1024 * 1024)),
                             QMessageBox::Ok);
        return;
    case SettingsSourceResult::ReadFailed:
        // A read that fails part way would replace every preset with what
        // little was read.
        QMessageBox::warning(this, tr("Error"), tr("Failed to read the source file."),
                             QMessageBox::Ok);
        return;
    }
    // Opening the preset file itself copies nothing.
    if (!samePath(chosen, presetPath)) {
        // The old preset file is replaced only once the whole copy is written.
        switch (replacePresetFileWith(presetPath, bytes)) {
        case PresetReplaceResult::Replaced:
            break;
        case PresetReplaceResult::NotLocked:
        case PresetReplaceResult::NotCreated:
            QMessageBox::warning(this, tr("Error"), tr("Failed to create the destination file."),
                                 QMessageBox::Ok);
            return;
        case PresetReplaceResult::NotWritten:
            QMessageBox::warning(this, tr("Error"), tr("Failed to write to the destination file."),
                                 QMessageBox::Ok);
            return;
        }
    }
    currentSettingsFile = chosen;
    initPresetComboBox();
}

void MainWindow::on_actionSave_File_triggered() {
    saveSettings();
}

void MainWindow::on_actionSave_File_AS_triggered() {
    saveSettingsAs();
}

void MainWindow::saveSettings() {
    if (currentSettingsFile.isEmpty()) {
        saveSettingsAs();
        return;
    }
    const QString presetPath = getIniFilePath();
    if (!QFileInfo::exists(presetPath)) {
        QMessageBox::warning(this, tr("Error"), tr("Source file not found: %1").arg(presetPath),
                             QMessageBox::Ok);
        return;
    }
    // The current settings file may be the preset file itself (after File >
    // Open of it): it already holds every preset.
    if (!samePath(currentSettingsFile, presetPath) &&
        !copyPresetFileTo(presetPath, currentSettingsFile)) {
        QMessageBox::warning(this, tr("Error"), tr("Failed to save settings. Could not copy file."),
                             QMessageBox::Ok);
        return;
    }
    QMessageBox::information(this, tr("Save File"), tr("Save file success."), QMessageBox::Ok);
}

void MainWindow::saveSettingsAs() {
    QString name =
        QFileDialog::getSaveFileName(this, tr("Save Settings As"), QString(), settingsFileFilter(),
                                     nullptr, QFileDialog::DontUseNativeDialog);
    if (name.isEmpty())
        return;
    if (!name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".ini");
        // The dialog asked about the name as typed, not about this one.
        if (QFileInfo::exists(name)) {
            const auto answer =
                QMessageBox::question(this, tr("Save Settings As"),
                                      tr("%1 already exists.\nDo you want to replace it?")
                                          .arg(QFileInfo(name).fileName()),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    const QString presetPath = getIniFilePath();
    if (!QFileInfo::exists(presetPath)) {
        QMessageBox::warning(this, tr("Error"), tr("Source file not found: %1").arg(presetPath),
                             QMessageBox::Ok);
        return;
    }
    if (!samePath(name, presetPath) && !copyPresetFileTo(presetPath, name)) {
        QMessageBox::warning(this, tr("Error"), tr("Failed to save settings. Could not copy file."),
                             QMessageBox::Ok);
        return;
    }
    currentSettingsFile = name;
    QMessageBox::information(this, tr("Save File"), tr("Save file success."), QMessageBox::Ok);
}

// Reads control values kept outside any group, with fallbacks of its own.
// Nothing in the program reaches it.
void MainWindow::loadSettings() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Load Settings"), QString(), settingsFileFilter());
    if (chosen.isEmpty())
        return;
    currentSettingsFile = chosen;
    for (PresetInput input : {PresetInput::LineIn, PresetInput::MicIn}) {
        const QList<PresetKey>& keys = presetKeys(input);
        // Order: block sliders; per filter the type and the four sliders; the
        // block boxes and mutes; the filter enables.
        QList<int> order;
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].filter == 0 && keys[i].kind == PresetValueKind::Integer)
                order.append(i);
        for (int n = 1; n <= 10; ++n)
            for (int part : {0, 1, 2, 3, 4})
                for (int i = 0; i < keys.size(); ++i)
                    if (keys[i].filter == n && keys[i].part == part)
                        order.append(i);
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].filter == 0 && keys[i].kind == PresetValueKind::Boolean)
                order.append(i);
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].part == 5)
                order.append(i);

        QList<QPair<int, QVariant>> values;
        {
            QSettings settings(chosen, QSettings::IniFormat);
            for (int i : order) {
                const PresetKey& key = keys[i];
                QVariant fallback;
                if (key.kind == PresetValueKind::Boolean)
                    fallback = false;
                else if (key.kind == PresetValueKind::FilterType)
                    fallback = QStringLiteral("Low Pass");
                else if (key.filter != 0)
                    fallback = QList<int>{0, 2, 0, 3, 0}.at(key.part);
                else if (key.name.startsWith(QLatin1String("horizontalSlider")))
                    fallback = 0;
                else if (key.name == QLatin1String("verticalSlider_line_3_5"))
                    fallback = 60;
                else
                    fallback = key.newValue;
                const QVariant stored = settings.value(key.name, fallback);
                values.append({i, key.kind == PresetValueKind::Integer ? QVariant(stored.toInt())
                                  : key.kind == PresetValueKind::Boolean
                                      ? QVariant(stored.toBool())
                                      : QVariant(stored.toString())});
            }
        }
        applyPresetValues(this, input, values, chosen);
    }
}
