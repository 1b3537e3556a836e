#pragma once

#include "presetmodel/presetkeys.h"

#include <QList>
#include <QLockFile>
#include <QPair>
#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QSettings;

// The preset file: "Preset_config/Preset.ini" in the application's folder.
// These helpers work on a QSettings object that the caller opened on it in
// QSettings::IniFormat; none of them keeps state between operations.

QString presetFolderPath();
QString presetFilePath();

// Tests only: puts the application's folder elsewhere for the preset file
// (an empty text restores the application's folder). The program never calls it.
void setPresetBaseFolderForTesting(const QString& folder);

// The first group, in childGroups() order, whose "Name" is exactly name,
// whatever its prefix; empty when there is none.
QString firstPresetGroupWithName(QSettings& settings, const QString& name);

// Every group of the given kind whose "Name" is exactly name, in childGroups() order.
QStringList presetGroupsWithName(QSettings& settings, const QString& name, PresetGroupKind kind);

// Where a lookup by name looks: a list load and Delete search the input's
// own groups, then the hidden ones; Default the hidden ones first, then the
// input's own, and last the first group of the other input that holds every
// key of this input (a built-in preset stored under the other prefix). A
// list load and Delete never find a group of the other input.
enum class PresetLookup { OwnKindFirst, HiddenFirst };
QString findPresetGroup(QSettings& settings, const QString& name, PanelInput input,
                        PresetLookup order);

// The display names of the input's list, without "Current_Preset": one per
// distinct name (the group met first keeps it), ordered by group number;
// groups of equal number keep their string order.
QStringList presetListNames(QSettings& settings, PanelInput input);

// A group number above every existing group number of the input.
int nextPresetGroupNumber(QSettings& settings, PanelInput input);

// The values of one input's keys read from group, in key-table order, each
// with its fallback when missing: integer 0, boolean false, type "Default".
QList<QVariant> readPresetValues(QSettings& settings, const QString& group, PanelInput input);

using PresetValues = QList<QPair<QString, QVariant>>;

// The new-preset values of every key of the input, in key-table order.
PresetValues newPresetValues(PanelInput input);

// Writes "Name" and then the given keys into group (created when missing);
// keys not given keep their values.
void writePresetGroup(QSettings& settings, const QString& group, const QString& name,
                      const PresetValues& values);

// Writes pending changes to disk and tells whether that worked. A file with a
// bad line leaves a format error that stays set, so only the access error
// counts as a failed write.
bool syncPresetFile(QSettings& settings);

// File > Open takes a settings file only when it is a regular file of at
// most this size: no real preset file comes near it, and every later preset
// write copies the whole file.
constexpr qint64 kMaxSettingsFileSize = qint64(64) * 1024 * 1024;

enum class SettingsSourceResult { Read, CannotOpen, NotRegularFile, TooLarge, ReadFailed };

// Reads a settings file whole. It is opened and read without blocking (a
// FIFO, a device or a file whose reads wait cannot hold the caller), its kind
// and size are checked on the opened file before anything is read, and a read
// that gives another length than that size (the file was cut or grew
// meanwhile) fails: it would pass a part of the file for the whole. So does
// one after which the file's size or time of change is no longer what it was
// at opening (it was still being written).
SettingsSourceResult readSettingsSource(const QString& path, QByteArray* bytes);

// Tests only: runs hook(fd) in readSettingsSource between its checks of the
// opened file and its first read (an empty function removes it). The program
// never calls it.
void setSettingsSourceReadHookForTesting(std::function<void(int fd)> hook);

// Tests only: runs hook(fd) in readSettingsSource once the whole size has
// been read, before its last look at the file (an empty function removes
// it). The program never calls it.
void setSettingsSourceAfterReadHookForTesting(std::function<void(int fd)> hook);

// Whether the preset file, where its links lead, is a regular file or is not
// there at all. Anything else (a FIFO, a device, a folder) is never opened,
// read or replaced: an open or a read of it could wait for a writer or never
// end, and a replace would put a regular file in its place. False comes with
// a trace line.
bool presetFileIsRegularOrMissing(const QString& presetPath);

// Where the preset file's links lead (the path itself when it is no link).
// Its lock and its working copies live beside that file, so that panels
// reaching one file through different links share them.
QString presetTargetPath(const QString& presetPath);

// The folder of the preset writes' working copies: a folder of its own
// beside the preset file, so a copy takes the file's place by a rename within
// one file system.
QString presetWorkFolderPath(const QString& presetPath);

// Every write of the preset file holds this lock, a file beside the preset
// file (beside where its links lead), from its read of the file to its
// replace, so that two panels on one preset file cannot lose each other's
// changes. A lock whose holder has died (or that is older than the stale
// time) is taken over.
constexpr int kPresetLockWaitMs = 3000;
constexpr int kPresetStaleLockMs = 30000;
QString presetLockFilePath(const QString& presetPath);

class PresetFileLock {
public:
    explicit PresetFileLock(const QString& presetPath, int waitMs = kPresetLockWaitMs);
    bool isLocked() const { return lock_.isLocked(); }
    void traceNotLocked(const QString& presetPath) const;

private:
    QLockFile lock_;
};

// A working copy of the preset file holding bytes, in the work folder, under
// a name that begins with namePrefix(). It is removed when dropped unless
// replacePresetFile() has put it in the preset file's place. The caller holds
// the preset file's lock. It takes the mode of the file it replaces; when
// there is none yet, that of any new file of the user's (the umask applies).
class PresetWorkingCopy {
public:
    PresetWorkingCopy(const QString& presetPath, const QByteArray& bytes);
    ~PresetWorkingCopy();
    PresetWorkingCopy(const PresetWorkingCopy&) = delete;
    PresetWorkingCopy& operator=(const PresetWorkingCopy&) = delete;

    static QString namePrefix();
    // Created: the file could be made; made: it also holds the bytes.
    bool isCreated() const { return created_; }
    bool isMade() const { return !path_.isEmpty(); }
    QString path() const { return path_; }
    // Puts the copy in the preset file's place in one step.
    bool replacePresetFile();

private:
    QString presetPath_;
    QString path_;
    bool created_ = false;
};

// Removes the working copies that no write holds any more (those of a
// killed panel): only when the preset file's lock is free at once. Returns
// how many went.
int removeLeftoverWorkingCopies(const QString& presetPath);

// Tests only: runs hook() in every write of the preset file once it holds the
// lock and has read the file, before its working copy is made (an empty
// function removes it). The program never calls it.
void setPresetWriteHookForTesting(std::function<void()> hook);

// Replaces the preset file with bytes, under its lock, through a working copy.
// NotRegularFile: the file is there but is no regular file, and was left alone.
enum class PresetReplaceResult { Replaced, NotLocked, NotCreated, NotWritten, NotRegularFile };
PresetReplaceResult replacePresetFileWith(const QString& presetPath, const QByteArray& bytes);

// Changes the preset file through a working copy, holding the file's lock
// from the read to the replace: the changes are made with QSettings on the
// copy, and commit() puts the copy in the file's place in one step. When any
// step fails the preset file stays as it was, and so does Qt's per-path
// settings cache, which would otherwise keep the failed changes and show them
// to the next reader as if they had been written.
class PresetFileWriter {
public:
    explicit PresetFileWriter(const QString& path);
    ~PresetFileWriter();
    PresetFileWriter(const PresetFileWriter&) = delete;
    PresetFileWriter& operator=(const PresetFileWriter&) = delete;

    // False when the preset file is there but is no regular file (found
    // before the lock is asked for), the lock cannot be had in time, the
    // file cannot be read, or no working copy can be made; commit() then
    // fails.
    bool isOpen() const { return settings_ != nullptr; }
    QSettings& settings() { return *settings_; }
    bool commit();

private:
    QString path_;
    std::optional<PresetFileLock> lock_;
    QScopedPointer<PresetWorkingCopy> copy_;
    QSettings* settings_ = nullptr;
};
