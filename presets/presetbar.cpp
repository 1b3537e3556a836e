// The preset bars of both pages: the lists, load, save, add, delete and Default.

#include "app/mainwindow.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "presets/presetcontrols.h"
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
#include <QSettings>
#include <QSlider>

namespace {

// Text of the entry that both lists start with. It is recognised by comparing this exact text, so
// it must not be translated, and Save and Delete refuse to act on it.
const QString kCurrentPreset = QStringLiteral("Current_Preset");

QComboBox* presetBox(MainWindow* window, PanelInput input) {
    return input == PanelInput::LineIn ? window->ui->preset_comboBox_line
                                       : window->ui->preset_comboBox_line2;
}

// Loads the preset called name of the input, looked up in the given order.
// Returns false, changing and sending nothing, when no group holds it.
bool loadNamedPreset(MainWindow* window, const QString& name, PanelInput input,
                     PresetLookup order) {
    QList<QPair<int, QVariant>> values;
    const QString path = window->getIniFilePath();
    // A preset file that is no regular file is never opened: it holds no
    // group, as an unreadable one.
    if (!presetFileIsRegularOrMissing(path)) {
        qDebug() << "Preset not found, nothing loaded:" << name;
        return false;
    }
    {
        QSettings settings(path, QSettings::IniFormat);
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
    window->presetControls().apply(input, values, name);
    return true;
}

// Writes a preset into the group of the input that holds entryName, or into a
// new group numbered above every other of the input when none does (or when
// entryName is empty). Never touches another preset's group.
bool writeNamedPreset(MainWindow* window, const QString& name, const QString& entryName,
                      PanelInput input, const PresetValues& values) {
    // One writer serves the lookup, the numbering and the write, so the group is chosen from the
    // same settings that are then committed.
    PresetFileWriter writer(window->getIniFilePath());
    if (!writer.isOpen())
        return false;
    QSettings& settings = writer.settings();
    QString group;
    if (!entryName.isEmpty()) {
        // Only groups of the input's own kind count. A name held by a hidden group alone gets a
        // new group, and the hidden one is not overwritten. If several groups hold the name, just
        // the first is written.
        const QStringList own =
            presetGroupsWithName(settings, entryName, presetGroupKindFor(input));
        if (!own.isEmpty())
            group = own.first();
    }
    if (group.isEmpty())
        group = presetGroupName(input, nextPresetGroupNumber(settings, input));
    qDebug() << "Writing preset" << name << "to group" << group;
    // The group found under entryName is given name here. That is how a rename works: the preset
    // keeps its group and number, and no second copy appears.
    writePresetGroup(settings, group, name, values);
    if (!writer.commit()) {
        qDebug() << "Error: the preset file could not be written" << window->getIniFilePath();
        return false;
    }
    return true;
}

// Shared by Add, Save and Delete. The path is shown with the platform's own separators, as
// backslashes on Windows.
void warnNotWritten(MainWindow* window, const QString& title) {
    QMessageBox::warning(window, title,
                         MainWindow::tr("The preset file could not be written:\n%1")
                             .arg(QDir::toNativeSeparators(window->getIniFilePath())),
                         QMessageBox::Ok);
}

// Blocks until the dialog closes. The text is returned after a cancel too, and an empty text can
// be accepted, so callers must test both accepted and the text.
QString askPresetName(MainWindow* window, const QString& title, const QString& label,
                      const QString& text, bool* accepted) {
    QInputDialog dialog(window);
    // Drops the question mark button that Windows can put in a dialog's title bar.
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
void addPreset(MainWindow* window, PanelInput input, const QString& title) {
    QComboBox* box = presetBox(window, input);
    // The other page's box is needed because a new name must be absent from both lists, although
    // each input has its own groups.
    QComboBox* other =
        presetBox(window, input == PanelInput::LineIn ? PanelInput::MicIn : PanelInput::LineIn);
    bool accepted = false;
    const QString name =
        askPresetName(window, title, MainWindow::tr("New Preset Name:"), QString(), &accepted);
    if (!accepted || name.isEmpty())
        return;
    // findText() matches the whole text and its case by default, so "reverb1" passes beside
    // "Reverb1". Typing Current_Preset is refused here as well, since both lists hold that entry.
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
    // Moving the index fires the change slots, which read the preset back from the file by name.
    // The group must already be written at this point.
    box->setCurrentIndex(box->count() - 1);
}

// Delete on either page: every group of the input that holds the name goes
// (or, when none does, the hidden one), the file is written, and only then
// does the entry leave the list, whose neighbour is loaded.
void deletePreset(MainWindow* window, PanelInput input, const QString& questionTitle,
                  const QString& successTitle, const QString& failureTitle) {
    QComboBox* box = presetBox(window, input);
    const QString name = box->currentText();
    // Current_Preset is put into the list by initPresetComboBox() and not read from the file, so
    // there is nothing to delete for it.
    if (name == kCurrentPreset || name.isEmpty())
        return;
    const auto answer = QMessageBox::question(
        window, questionTitle,
        MainWindow::tr("Are you sure you want to delete the preset '%1'?").arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    // Escape or closing the box counts as No, because No is the only rejecting button.
    if (answer != QMessageBox::Yes)
        return;
    // The file's lock is held only within this block: the boxes come after.
    bool found = true;
    bool written = false;
    {
        PresetFileWriter writer(window->getIniFilePath());
        QStringList groups;
        // If the writer does not open, found keeps its initial true, so the failure is not
        // reported as a missing preset.
        if (writer.isOpen()) {
            // All groups with the name are collected, because a duplicate left behind would still
            // be found under it.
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
        // The && skips commit() when no group was found, so that case asks for no write.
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
    // Removing the current entry fires the change slots at once, and they load the neighbour from
    // the file. This has to wait until the deletion is committed and the writer is gone. An index
    // of -1 means the entry has already left the list.
    if (index >= 0)
        box->removeItem(index);
    QMessageBox::information(window, successTitle,
                             MainWindow::tr("The preset '%1' has been deleted.").arg(name),
                             QMessageBox::Ok);
}

// Default on either page: the built-in preset that goes with the entry shown.
void loadDefaultPreset(MainWindow* window, PanelInput input) {
    const auto answer =
        QMessageBox::question(window, MainWindow::tr("Reset to Default"),
                              MainWindow::tr("Do you want to reset to the default values?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    // Read after the question is answered, so the entry shown at that moment decides. The list
    // selection itself is not moved here.
    const QString shown = presetBox(window, input)->currentText();
    QString builtin;
    // The choice goes by the entry's text alone. "Reverb1" gives "linre", which the shipped file
    // stores in group Factory_linre with the same values as its Reverb1 preset. Any other text,
    // such as Current_Preset, a user's preset or a renamed Reverb1, gives "lindf", the new-preset
    // values. These texts must match the names in shippedPresets().
    if (input == PanelInput::LineIn) {
        if (shown == QLatin1String("Reverb1"))
            builtin = QStringLiteral("linre");
        else if (shown == QLatin1String("EQ1_3"))
            builtin = QStringLiteral("lineq");
        else
            builtin = QStringLiteral("lindf");
    } else {
        // MIC IN works the same way with its own three names, and "micdf" stands for the rest.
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

} // namespace

QString MainWindow::getIniFilePath() const {
    QString path = presetFilePath();
    qDebug() << "Preset file:" << path;
    return path;
}

// Looks a name up without regard to a given input. Loading, saving and deleting in the helpers
// above use lookups that take the input or its group kind.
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
    QStringList lineNames;
    QStringList micNames;
    // One that is no regular file is never opened: its lists are those of an
    // unreadable file.
    if (presetFileIsRegularOrMissing(path)) {
        QSettings settings(path, QSettings::IniFormat);
        lineNames = presetListNames(settings, PanelInput::LineIn);
        micNames = presetListNames(settings, PanelInput::MicIn);
    }
    ui->preset_comboBox_line->clear();
    ui->preset_comboBox_line2->clear();
    ui->preset_comboBox_line->insertItem(ui->preset_comboBox_line->count(), kCurrentPreset);
    ui->preset_comboBox_line2->insertItem(ui->preset_comboBox_line2->count(), kCurrentPreset);
    for (const QString& name : lineNames)
        ui->preset_comboBox_line->insertItem(ui->preset_comboBox_line->count(), name);
    for (const QString& name : micNames)
        ui->preset_comboBox_line2->insertItem(ui->preset_comboBox_line2->count(), name);
}

// Qt's connection by slot name also covers this int overload. The loading is done in the QString
// overload, so work added here would run in addition to it.
void MainWindow::on_preset_comboBox_line_currentIndexChanged(int) {}

// Passes on every text, Current_Preset included; loadPreset() changes nothing when no group holds
// the name.
void MainWindow::on_preset_comboBox_line_currentIndexChanged(const QString& arg1) {
    qDebug() << arg1;
    loadPreset(arg1, QStringLiteral("Preset"));
}

// The current text can also change without the index, as when Save renames the selected entry, so
// this slot covers cases the index slot does not see.
void MainWindow::on_preset_comboBox_line_currentTextChanged(const QString& arg1) {
    if (arg1 == kCurrentPreset || arg1.isEmpty())
        return;
    qDebug() << arg1;
    loadPreset(arg1, QStringLiteral("Preset"));
}

void MainWindow::on_preset_comboBox_line2_currentIndexChanged(int) {}

// The kind "Preset2" is what directs the load to MIC IN; the slots otherwise mirror those of the
// LINE IN box.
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
    PanelInput input;
    // input is declared without a value, so an unknown kind has to return before it is used.
    if (!presetInputForKind(kind, &input))
        return;
    // The result is dropped: a name that no group holds leaves the controls as they are and shows
    // no message box.
    loadNamedPreset(this, presetName, input, PresetLookup::OwnKindFirst);
}

bool MainWindow::savePreset(const QString& presetName, const QString& kind) {
    PanelInput input;
    if (!presetInputForKind(kind, &input))
        return false;
    // Stores the present control values in the group of the entry shown in the box, which takes
    // presetName as its name. The list entry is not renamed here.
    return writeNamedPreset(this, presetName, presetBox(this, input)->currentText(), input,
                            presetControls().current(input));
}

bool MainWindow::savePreset_new(const QString& presetName, const QString& kind) {
    PanelInput input;
    if (!presetInputForKind(kind, &input))
        return false;
    // The empty entry name forces a new group, and the values are those of a new preset, not what
    // the controls show. Whether the name is already taken is not checked here; addPreset() does
    // that first.
    return writeNamedPreset(this, presetName, QString(), input, presetControls().newPreset(input));
}

// Saves the present control values under the same or a new name: it asks, checks the name, writes
// the file and only then renames the list entry, so a failed write leaves the list unchanged.
void MainWindow::savePresetWithName(const QString& kind, QComboBox* box) {
    if (!box) {
        qDebug() << "Error: ComboBox pointer is null!";
        return;
    }
    PanelInput input;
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
    qDebug() << (input == PanelInput::LineIn ? "Saving to Preset group."
                                             : "Saving to Preset2 group.");
    // Keeping the old name is a plain overwrite and allowed. Any other text already in this box is
    // refused, since the rename below would give two entries the same text.
    if (box->findText(name) >= 0 && name != entryName) {
        warnPresetExists(this);
        return;
    }
    // The entry the dialog was opened for, even if the box moved meanwhile.
    if (!writeNamedPreset(this, name, entryName, input, presetControls().current(input))) {
        warnNotWritten(this, tr("Save Failed"));
        return;
    }
    if (input == PanelInput::LineIn)
        qDebug() << "newPresetName:" << name << box->currentText();
    // The entry is searched for by its old name instead of taking the current index, because the
    // selection may have moved while the dialog was open.
    const int index = box->findText(entryName);
    // Renaming the selected entry changes the box's current text, which can fire the text slot and
    // load the preset by its new name. The file already holds that name by now.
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
    // The suffix runs opposite to that of the boxes and Save buttons: for Add and Delete, the
    // names with _2 belong to LINE IN and those without it to MIC IN.
    addPreset(this, PanelInput::LineIn, tr("Add Line Preset"));
}

void MainWindow::on_ad_preset_clicked() {
    addPreset(this, PanelInput::MicIn, tr("Add Mic Preset"));
}

void MainWindow::on_ed_preset_2_clicked() {
    deletePreset(this, PanelInput::LineIn, tr("Delete Line Preset"), tr("Deletion Successful"),
                 tr("Deletion Failed"));
}

void MainWindow::on_ed_preset_clicked() {
    deletePreset(this, PanelInput::MicIn, tr("Delete Mic Preset"), tr("Delete Successful"),
                 tr("Delete Failed"));
}

// LINE IN's Default button; the one without a number below belongs to MIC IN.
void MainWindow::on_pushButton_default_6_clicked() {
    loadDefaultPreset(this, PanelInput::LineIn);
}

void MainWindow::on_pushButton_default_clicked() {
    loadDefaultPreset(this, PanelInput::MicIn);
}
