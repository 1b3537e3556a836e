#include "presetmodel/presetfile.h"

#include "presetmodel/wholefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString& baseFolderForTesting() {
    static QString folder;
    return folder;
}

// The settings object must stand at its root, since beginGroup() and childGroups() work relative
// to the open group; endGroup() puts it back there for the caller's next lookup. A group without a
// "Name" reads as empty text, so it matches a search for an empty name.
QString nameOfGroup(QSettings& settings, const QString& group) {
    settings.beginGroup(group);
    QString name = settings.value(QStringLiteral("Name")).toString();
    settings.endGroup();
    return name;
}

// Whether the group holds every key of the input's preset.
bool groupHoldsKeysOf(QSettings& settings, const QString& group, PanelInput input) {
    settings.beginGroup(group);
    const QStringList list = settings.childKeys();
    settings.endGroup();
    const QSet<QString> keys(list.begin(), list.end());
    for (const PresetKey& key : presetKeys(input)) {
        if (!keys.contains(key.name))
            return false;
    }
    return true;
}

} // namespace

// The base is looked up on each call, so a folder set for tests counts from the next call on.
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

// The order only swaps which kind is searched first; the second is searched when the first has no
// match. For LineIn, HiddenFirst tries the hidden groups, then "Preset<n>", and last "Preset2_<n>"
// groups that hold all the LineIn keys. An empty result means not found.
QString findPresetGroup(QSettings& settings, const QString& name, PanelInput input,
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

QStringList presetListNames(QSettings& settings, PanelInput input) {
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
            // The group kept here is the one findPresetGroup returns for this name with
            // OwnKindFirst, so the listed name and a lookup of it agree.
            namesSeen.insert(name);
            groupToName.insert(group, name);
        }
    }
    // QMap gives its keys in string order, and the stable sort keeps that order among equal
    // numbers. Preset1, Preset10, Preset2 become 1, 2, 10; Preset01 stays before Preset1. A suffix
    // that is no number counts as 0 and so comes before Preset1.
    QStringList ordered = groupToName.keys();
    std::stable_sort(ordered.begin(), ordered.end(),
                     input == PanelInput::LineIn ? presetGroupNumberLess : preset2GroupNumberLess);
    QStringList names;
    for (const QString& group : ordered)
        names.append(groupToName.value(group));
    return names;
}

// Gaps are not filled: with Preset1 and Preset7 the result is 8, and with no group of this kind it
// is 1. A suffix that is no number counts as 0 and does not raise the result.
int nextPresetGroupNumber(QSettings& settings, PanelInput input) {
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
    // With 1, 2 and 2147483647 in use, this stops at 3.
    while (used.contains(number))
        ++number;
    return number;
}

// Each key adds exactly one value, present or not, so a value's index here is its key's index in
// presetKeys(input). A stored text that is no number also reads as 0.
QList<QVariant> readPresetValues(QSettings& settings, const QString& group, PanelInput input) {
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
            // "Default" is none of the names in filterTypeNames(), so filterTypeCode gives -1 for
            // it.
            values.append(settings.value(key.name, QStringLiteral("Default")).toString());
            break;
        }
    }
    settings.endGroup();
    return values;
}

PresetValues newPresetValues(PanelInput input) {
    PresetValues values;
    for (const PresetKey& key : presetKeys(input))
        values.append({key.name, key.newValue});
    return values;
}

// The changes stay in the settings object until it syncs; syncPresetFile tells whether they
// reached the disk.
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
    return settings.status() != QSettings::AccessError;
}

namespace {

std::function<void(int)>& settingsSourceReadHook() {
    static std::function<void(int)> hook;
    return hook;
}

std::function<void(int)>& settingsSourceAfterReadHook() {
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

void setSettingsSourceReadHookForTesting(std::function<void(int fd)> hook) {
    settingsSourceReadHook() = std::move(hook);
}

void setSettingsSourceAfterReadHookForTesting(std::function<void(int fd)> hook) {
    settingsSourceAfterReadHook() = std::move(hook);
}

SettingsSourceResult readSettingsSource(const QString& path, QByteArray* bytes) {
    bytes->clear();
    // The descriptor stays non-blocking to the end: a regular file can still
    // be one whose reads wait (a kernel log), and such a read must fail, not
    // hold the panel.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return SettingsSourceResult::CannotOpen;
    const auto closeSource = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return SettingsSourceResult::CannotOpen;
    if (!S_ISREG(info.st_mode))
        return SettingsSourceResult::NotRegularFile;
    if (info.st_size > kMaxSettingsFileSize)
        return SettingsSourceResult::TooLarge;
    if (settingsSourceReadHook())
        settingsSourceReadHook()(fd);
    // Exactly the size checked at opening is taken: one byte more is asked
    // for, so that a file that grew is seen as well as one that was cut.
    const qsizetype expected = qsizetype(info.st_size);
    QByteArray read(expected + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < read.size()) {
        const ssize_t n = ::read(fd, read.data() + got, size_t(read.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        // A read that would wait (EAGAIN) fails like any other.
        if (n < 0)
            return SettingsSourceResult::ReadFailed;
        if (n == 0)
            break;
        got += qsizetype(n);
    }
    if (got != expected)
        return SettingsSourceResult::ReadFailed;
    // A writer that went on after the last read (a file still being written
    // when it was opened) leaves another size or time of change: what was
    // read is then only a part.
    if (settingsSourceAfterReadHook())
        settingsSourceAfterReadHook()(fd);
    struct stat after {};
    if (::fstat(fd, &after) != 0 || after.st_size != info.st_size ||
        after.st_mtim.tv_sec != info.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != info.st_mtim.tv_nsec)
        return SettingsSourceResult::ReadFailed;
    read.truncate(got);
    *bytes = read;
    return SettingsSourceResult::Read;
}

QString presetWorkFolderPath(const QString& presetPath) {
    return QFileInfo(presetPath).absolutePath() + QStringLiteral("/.preset-work");
}

QString PresetWorkingCopy::namePrefix() {
    return QStringLiteral("orv-preset-work-");
}

// A preset file that is a link is replaced where the link leads, as a saved
// file is, so the link stays.
QString presetTargetPath(const QString& presetPath) {
    return linkTargetPath(presetPath);
}

bool presetFileIsRegularOrMissing(const QString& presetPath) {
    // stat() follows the links and opens nothing; a file that cannot be
    // looked at is left to the open, which fails without waiting.
    struct stat info {};
    if (::stat(QFile::encodeName(presetPath).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;
    qDebug() << "Error: the preset file is not a regular file" << presetPath;
    return false;
}

namespace {

// Makes a new file named first, six random letters and last, with the mode of
// any new file of the user's: the umask applies to what Qt asks for, read
// and write for everybody.
bool createNewFile(QFile& file, const QString& first, const QString& last) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = first;
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        name += last;
        file.setFileName(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // Only a name already taken is worth another try.
        if (!QFileInfo::exists(name))
            return false;
    }
    return false;
}

} // namespace

PresetWorkingCopy::PresetWorkingCopy(const QString& presetPath, const QByteArray& bytes)
    : presetPath_(presetTargetPath(presetPath)) {
    const QString folder = presetWorkFolderPath(presetPath_);
    if (!QDir().mkpath(folder)) {
        qDebug() << "Error: cannot make the preset work folder" << folder;
        return;
    }
    // Readers of the preset file see the copy's permissions once it takes
    // the file's place: keep those of the file it replaces, and give a new
    // preset file those of any new file of the user's.
    const QFileInfo preset(presetPath_);
    QFile copy;
    if (!createNewFile(copy,
                       folder + QLatin1Char('/') + namePrefix() +
                           QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-'),
                       QStringLiteral(".ini"))) {
        qDebug() << "Error: cannot make a working copy of the preset file" << copy.fileName();
        return;
    }
    created_ = true;
    if (copy.write(bytes) != bytes.size() || !copy.flush() ||
        (preset.exists() && !copy.setPermissions(preset.permissions()))) {
        qDebug() << "Error: cannot make a working copy of the preset file" << copy.fileName();
        copy.remove();
        return;
    }
    path_ = copy.fileName();
}

PresetWorkingCopy::~PresetWorkingCopy() {
    if (!path_.isEmpty())
        QFile::remove(path_);
}

bool PresetWorkingCopy::replacePresetFile() {
    if (path_.isEmpty())
        return false;
    // What reaches the preset file's place must be on disk first.
    QFile copy(path_);
    if (!copy.open(QIODevice::ReadOnly) || ::fsync(copy.handle()) != 0)
        return false;
    copy.close();
    // What took the file's place since the checks is left alone too.
    struct stat target {};
    if (::lstat(QFile::encodeName(presetPath_).constData(), &target) == 0 &&
        !S_ISREG(target.st_mode)) {
        qDebug() << "Error: the preset file is not a regular file" << presetPath_;
        return false;
    }
    // One rename within the preset's folder: readers see the old file or the
    // new one, never a part.
    if (std::rename(QFile::encodeName(path_).constData(),
                    QFile::encodeName(presetPath_).constData()) != 0) {
        qDebug() << "Error: cannot replace the preset file" << presetPath_ << std::strerror(errno);
        return false;
    }
    path_.clear();
    return true;
}

QString presetLockFilePath(const QString& presetPath) {
    return presetTargetPath(presetPath) + QStringLiteral(".lock");
}

PresetFileLock::PresetFileLock(const QString& presetPath, int waitMs)
    : lock_(presetLockFilePath(presetPath)) {
    lock_.setStaleLockTime(kPresetStaleLockMs);
    if (QDir().mkpath(QFileInfo(presetTargetPath(presetPath)).absolutePath()))
        lock_.tryLock(waitMs);
}

void PresetFileLock::traceNotLocked(const QString& presetPath) const {
    qDebug() << "Error: the preset file is locked by another writer" << presetPath << lock_.error();
}

int removeLeftoverWorkingCopies(const QString& presetPath) {
    QDir folder(presetWorkFolderPath(presetTargetPath(presetPath)));
    if (!folder.exists())
        return 0;
    // While the lock is free no write is under way, so every copy there was
    // left by a write that never finished (a killed panel).
    PresetFileLock lock(presetPath, 0);
    if (!lock.isLocked())
        return 0;
    int removed = 0;
    const QStringList copies =
        folder.entryList({PresetWorkingCopy::namePrefix() + QLatin1Char('*')},
                         QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& copy : copies)
        removed += folder.remove(copy) ? 1 : 0;
    if (removed > 0)
        qDebug() << "Removed working copies of unfinished preset writes:" << removed;
    return removed;
}

namespace {

std::function<void()>& presetWriteHook() {
    static std::function<void()> hook;
    return hook;
}

void runPresetWriteHook() {
    if (presetWriteHook())
        presetWriteHook()();
}

} // namespace

void setPresetWriteHookForTesting(std::function<void()> hook) {
    presetWriteHook() = std::move(hook);
}

PresetReplaceResult replacePresetFileWith(const QString& presetPath, const QByteArray& bytes) {
    if (!presetFileIsRegularOrMissing(presetPath))
        return PresetReplaceResult::NotRegularFile;
    // Where the links lead is taken once: the lock and the replace are on
    // that one file, even when a link is changed meanwhile.
    const QString target = presetTargetPath(presetPath);
    PresetFileLock lock(target);
    if (!lock.isLocked()) {
        lock.traceNotLocked(presetPath);
        return PresetReplaceResult::NotLocked;
    }
    runPresetWriteHook();
    PresetWorkingCopy copy(target, bytes);
    if (!copy.isCreated())
        return PresetReplaceResult::NotCreated;
    if (!copy.isMade() || !copy.replacePresetFile())
        return PresetReplaceResult::NotWritten;
    return PresetReplaceResult::Replaced;
}

PresetFileWriter::PresetFileWriter(const QString& path) : path_(path) {
    // Refused at once: no lock is asked for beside such a file.
    if (!presetFileIsRegularOrMissing(path))
        return;
    // Where the links lead is taken once: the lock, the read and the replace
    // are all on that one file. Were a link changed meanwhile, the presets
    // read from one file would otherwise replace another's.
    const QString target = presetTargetPath(path);
    lock_.emplace(target);
    if (!lock_->isLocked()) {
        lock_->traceNotLocked(path);
        return;
    }
    // Read under the lock: what another writer put there before is kept.
    QByteArray bytes;
    // Writing back what a failed read gave would lose the other presets.
    if (QFileInfo::exists(target) && !readWholeFile(target, &bytes)) {
        qDebug() << "Error: cannot read the preset file" << path;
        return;
    }
    runPresetWriteHook();
    copy_.reset(new PresetWorkingCopy(target, bytes));
    if (copy_->isMade())
        settings_ = new QSettings(copy_->path(), QSettings::IniFormat);
}

PresetFileWriter::~PresetFileWriter() {
    // Deleting the settings first lets QSettings write any pending changes to the copy while it
    // still exists. The members then go in reverse order: the copy is removed unless committed,
    // and the lock is released last.
    delete settings_;
}

// The sync must come before the replace, or the renamed file would lack the changes still held in
// memory. After a success a further commit() returns false, since the copy is used up.
bool PresetFileWriter::commit() {
    if (!settings_ || !syncPresetFile(*settings_))
        return false;
    return copy_->replacePresetFile();
}
