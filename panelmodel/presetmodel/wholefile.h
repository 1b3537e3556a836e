#pragma once

#include <QByteArray>
#include <QString>

// Reads the whole file at path. False when it cannot be opened, when it is no
// regular file (it is opened without blocking, so a FIFO or a device cannot
// hold the caller) or when the read fails part way: such a read must never
// pass for a short file.
bool readWholeFile(const QString& path, QByteArray* bytes);

// Where path's links lead, followed as the system follows them when it opens
// path: a relative link is read from the folder the link really is in,
// after that folder's own links. The path itself when it is no link, and
// also when its links go round in a loop. A link that leads nowhere gives
// the path it names.
QString linkTargetPath(const QString& path);

// Replaces the file at path with bytes in one step, through a temporary file
// beside it: the old file stays whole until the new one is completely written.
// A link is followed, and stays. False, with nothing touched, when path is
// there (where its links lead) but is no regular file.
bool replaceWholeFile(const QString& path, const QByteArray& bytes);
