#pragma once

#include <QByteArray>
#include <QString>

// Reads the whole file at path. False when it cannot be opened, when it is no
// regular file (it is opened without blocking, so a FIFO or a device cannot
// hold the caller) or when the read fails part way: such a read must never
// pass for a short file.
bool readWholeFile(const QString& path, QByteArray* bytes);

// Replaces the file at path with bytes in one step, through a temporary file
// beside it: the old file stays whole until the new one is completely written.
bool replaceWholeFile(const QString& path, const QByteArray& bytes);
