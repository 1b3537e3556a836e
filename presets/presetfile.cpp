/*
 * Finds, lists, reads and writes presets kept as groups of an INI file, each with its display name
 * under the key "Name". The lookup functions take an open QSettings positioned at its root, since
 * they walk its top-level groups and enter each one in turn. Changes go through PresetFileWriter,
 * which lets callers edit a temporary copy and replaces the real file only in commit(). A writer
 * destroyed without a commit therefore leaves the preset file as it was.
 */
#include "presets/presetfile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <climits>

namespace {

// Returns a reference to one static string, so the setter below changes what presetFolderPath()
// sees on its next call. While it is empty, the application's own folder is the base.
QString& baseFolderForTesting() {
    static QString folder;
    return folder;
}

// A group without a "Name" key yields an empty string, so searching for an empty name matches such
// groups. endGroup() must run before returning, or the next beginGroup() would nest inside this
// group.
QString nameOfGroup(QSettings& settings, const QString& group) {
    settings.beginGroup(group);
    QString name = settings.value(QStringLiteral("Name")).toString();
    settings.endGroup();
    return name;
}

// Whether the group holds every key of the input's preset.
bool groupHoldsKeysOf(QSettings& settings, const QString& group, PresetInput input) {
    settings.beginGroup(group);
    const QStringList list = settings.childKeys();
    settings.endGroup();
    // Extra keys such as "Name" do no harm; a single missing key is enough to reject the group.
    const QSet<QString> keys(list.begin(), list.end());
    for (const PresetKey& key : presetKeys(input)) {
        if (!keys.contains(key.name))
            return false;
    }
    return true;
}

} // namespace

QString presetFolderPath() {
    const QString& base = baseFolderForTesting();
    return (base.isEmpty() ? QCoreApplication::applicationDirPath() : base) +
           QStringLiteral("/Preset_config");
}

QString presetFilePath() {
    return presetFolderPath() + QStringLiteral("/Preset.ini");
}

void setPresetBaseFolderForTesting(const QString& folder) {
    baseFolderForTesting() = folder;
}

// Looks at groups of every kind, unlike the lookups below, and returns an empty string when none
// matches.
QString firstPresetGroupWithName(QSettings& settings, const QString& name) {
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        if (nameOfGroup(settings, group) == name)
            return group;
    }
    return QString();
}

QStringList presetGroupsWithName(QSettings& settings, const QString& name, PresetGroupKind kind) {
    QStringList found;
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        if (presetGroupKind(group) == kind && nameOfGroup(settings, group) == name)
            found.append(group);
    }
    return found;
}

// Takes the first match from the preferred kind, then from the other. For "lindf" on LINE IN with
// HiddenFirst, that means hidden groups, then LINE IN groups, then MIC IN groups that hold all
// LINE IN keys. An empty result means not found.
QString findPresetGroup(QSettings& settings, const QString& name, PresetInput input,
                        PresetLookup order) {
    const PresetGroupKind own = presetGroupKindFor(input);
    const PresetGroupKind first =
        order == PresetLookup::OwnKindFirst ? own : PresetGroupKind::Hidden;
    const PresetGroupKind second =
        order == PresetLookup::OwnKindFirst ? PresetGroupKind::Hidden : own;
    QStringList groups = presetGroupsWithName(settings, name, first);
    if (groups.isEmpty())
        groups = presetGroupsWithName(settings, name, second);
    if (!groups.isEmpty())
        return groups.first();
    if (order == PresetLookup::HiddenFirst) {
        // A built-in preset may be stored in a group named like the other
        // input's: it counts only when it holds this input's keys.
        const PresetGroupKind other =
            own == PresetGroupKind::LineIn ? PresetGroupKind::MicIn : PresetGroupKind::LineIn;
        for (const QString& group : presetGroupsWithName(settings, name, other)) {
            if (groupHoldsKeysOf(settings, group, input))
                return group;
        }
    }
    return QString();
}

QStringList presetListNames(QSettings& settings, PresetInput input) {
    const PresetGroupKind kind = presetGroupKindFor(input);
    QMap<QString, QString> groupToName;
    QSet<QString> namesSeen;
    const QStringList groups = settings.childGroups();
    for (const QString& group : groups) {
        if (presetGroupKind(group) != kind)
            continue;
        const QString name = nameOfGroup(settings, group);
        // A display name is listed once: the group met first keeps it.
        if (!namesSeen.contains(name)) {
            namesSeen.insert(name);
            groupToName.insert(group, name);
        }
    }
    // The map returns its keys in text order, and the stable sort keeps that order for groups the
    // comparator treats as equal.
    QStringList ordered = groupToName.keys();
    std::stable_sort(ordered.begin(), ordered.end(),
                     input == PresetInput::LineIn ? presetGroupNumberLess : preset2GroupNumberLess);
    QStringList names;
    for (const QString& group : ordered)
        names.append(groupToName.value(group));
    return names;
}

// Gaps are not filled: with 1, 2 and 5 in use the result is 6, and with no group of this kind it
// is 1.
int nextPresetGroupNumber(QSettings& settings, PresetInput input) {
    const PresetGroupKind kind = presetGroupKindFor(input);
    const QStringList groups = settings.childGroups();
    QList<int> used;
    int highest = 0;
    for (const QString& group : groups) {
        if (presetGroupKind(group) != kind)
            continue;
        const int number = presetGroupNumber(group, input);
        used.append(number);
        highest = std::max(highest, number);
    }
    if (highest < INT_MAX)
        return highest + 1;
    // Every number up to the top is taken by its highest group: use the
    // smallest free one instead of wrapping around.
    int number = 1;
    // With 1, 2 and INT_MAX in use, this stops at 3.
    while (used.contains(number))
        ++number;
    return number;
}

// Appends one value per key in key-table order, because loadNamedPreset() uses the position in
// this list as the key index. A key absent from the group still gets its fallback, so later
// positions do not shift.
QList<QVariant> readPresetValues(QSettings& settings, const QString& group, PresetInput input) {
    QList<QVariant> values;
    settings.beginGroup(group);
    for (const PresetKey& key : presetKeys(input)) {
        switch (key.kind) {
        case PresetValueKind::Integer:
            values.append(settings.value(key.name, 0).toInt());
            break;
        case PresetValueKind::Boolean:
            values.append(settings.value(key.name, false).toBool());
            break;
        case PresetValueKind::FilterType:
            values.append(settings.value(key.name, QStringLiteral("Default")).toString());
            break;
        }
    }
    settings.endGroup();
    return values;
}

PresetValues newPresetValues(PresetInput input) {
    PresetValues values;
    for (const PresetKey& key : presetKeys(input))
        values.append({key.name, key.newValue});
    return values;
}

// Overwrites "Name" and the given keys only; other keys already in the group stay. Passing a
// different name for an existing group renames the preset in place.
void writePresetGroup(QSettings& settings, const QString& group, const QString& name,
                      const PresetValues& values) {
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("Name"), name);
    for (const auto& value : values)
        settings.setValue(value.first, value.second);
    settings.endGroup();
}

bool syncPresetFile(QSettings& settings) {
    settings.sync();
    // Only an access error counts as failure; a format error still returns true.
    return settings.status() != QSettings::AccessError;
}

// A missing file gives an empty working copy, so the first preset can be written before any file
// exists. Each failure returns before settings_ is assigned, and commit() refuses to run without
// it.
PresetFileWriter::PresetFileWriter(const QString& path) : path_(path) {
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qDebug() << "Error: cannot read the preset file" << path;
            return;
        }
        bytes = file.readAll();
        // Writing back what a failed read gave would lose the other presets.
        if (file.error() != QFileDevice::NoError) {
            qDebug() << "Error: cannot read the preset file" << path;
            return;
        }
    }
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/orv-preset-XXXXXX.ini"));
    // QSettings reopens the copy by its path, so the file has to outlive this local object; the
    // destructor removes it instead.
    copy.setAutoRemove(false);
    if (!copy.open() || copy.write(bytes) != bytes.size()) {
        qDebug() << "Error: cannot make a working copy of the preset file" << copy.fileName();
        copy.remove();
        return;
    }
    // Set only once the copy is complete, so after a failure the destructor has no path to remove.
    copyPath_ = copy.fileName();
    // Closing flushes the buffered bytes, which QSettings needs to find when it reads the path.
    copy.close();
    settings_ = new QSettings(copyPath_, QSettings::IniFormat);
}

PresetFileWriter::~PresetFileWriter() {
    // Deleted before the file is removed, because QSettings writes pending changes when destroyed
    // and could create the copy again.
    delete settings_;
    if (!copyPath_.isEmpty())
        QFile::remove(copyPath_);
}

// Syncs first, since QSettings holds changes in memory and the bytes are read back from the copy
// on disk. A false result leaves the preset file unchanged.
bool PresetFileWriter::commit() {
    if (!settings_ || !syncPresetFile(*settings_))
        return false;
    QFile copy(copyPath_);
    if (!copy.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = copy.readAll();
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and swaps it in on commit(), so returning early
    // discards the partial output.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}
