// The settings-file commands of the File menu: Open, Save File and Save File
// As, which copy whole preset files in and out.

#include "app/mainwindow.h"
#include "presetmodel/presetfile.h"
#include "presetmodel/presetkeys.h"
#include "presetmodel/wholefile.h"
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

QString settingsFileFilter() {
    return MainWindow::tr("Config Files (*.ini);;All Files (*)");
}

bool samePath(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Copies the preset file's bytes to target in one step (the target is
// replaced only when the whole copy has been written).
bool copyPresetFileTo(const QString& source, const QString& target) {
    QByteArray bytes;
    return readWholeFile(source, &bytes) && replaceWholeFile(target, bytes);
}

// The file commands' failure box.
void warnFileError(MainWindow* window, const QString& text) {
    QMessageBox::warning(window, MainWindow::tr("Error"), text, QMessageBox::Ok);
}

// Saves a copy of the preset file as target, the settings file, and shows
// what became of it. The target may be the preset file itself (after File >
// Open of it): it already holds every preset.
bool writeSettingsFile(MainWindow* window, const QString& target) {
    const QString presetPath = window->getIniFilePath();
    if (!QFileInfo::exists(presetPath)) {
        warnFileError(window, MainWindow::tr("Source file not found: %1").arg(presetPath));
        return false;
    }
    if (!samePath(target, presetPath) && !copyPresetFileTo(presetPath, target)) {
        warnFileError(window, MainWindow::tr("Failed to save settings. Could not copy file."));
        return false;
    }
    return true;
}

void reportSettingsSaved(MainWindow* window) {
    QMessageBox::information(window, MainWindow::tr("Save File"),
                             MainWindow::tr("Save file success."), QMessageBox::Ok);
}

} // namespace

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
        warnFileError(this,
                      tr("Failed to create the folder %1.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    QByteArray bytes;
    const QString shown = QDir::toNativeSeparators(chosen);
    switch (readSettingsSource(chosen, &bytes)) {
    case SettingsSourceResult::Read:
        break;
    case SettingsSourceResult::CannotOpen:
        warnFileError(this, tr("Failed to open the source file."));
        return;
    case SettingsSourceResult::NotRegularFile:
        warnFileError(this, tr("%1 is not a regular file, so it cannot be a settings file. The "
                               "presets were left as they were.")
                                .arg(shown));
        return;
    case SettingsSourceResult::TooLarge:
        warnFileError(this, tr("%1 is larger than %2 MB, more than any settings file holds. "
                               "The presets were left as they were.")
                                .arg(shown)
                                .arg(kMaxSettingsFileSize / (1024 * 1024)));
        return;
    case SettingsSourceResult::ReadFailed:
        // A read that fails part way would replace every preset with what
        // little was read.
        warnFileError(this, tr("Failed to read the source file."));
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
            warnFileError(this, tr("Failed to create the destination file."));
            return;
        case PresetReplaceResult::NotWritten:
        case PresetReplaceResult::NotRegularFile:
            warnFileError(this, tr("Failed to write to the destination file."));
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
    if (writeSettingsFile(this, currentSettingsFile))
        reportSettingsSaved(this);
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
    if (!writeSettingsFile(this, name))
        return;
    currentSettingsFile = name;
    reportSettingsSaved(this);
}

// Reads control values kept outside any group, with fallbacks of its own.
// Nothing in the program calls it.
void MainWindow::loadSettings() {
    const QString chosen =
        QFileDialog::getOpenFileName(this, tr("Load Settings"), QString(), settingsFileFilter());
    if (chosen.isEmpty())
        return;
    currentSettingsFile = chosen;
    for (PanelInput input : {PanelInput::LineIn, PanelInput::MicIn}) {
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
        presetControls().apply(input, values, chosen);
    }
}
