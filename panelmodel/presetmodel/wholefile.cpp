/*
 * Reads and replaces whole files, with each failure reported through the return value.
 */
#include "presetmodel/wholefile.h"

#include <QFile>
#include <QSaveFile>

bool readWholeFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool replaceWholeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile out(path);
    // Returning before commit() makes QSaveFile discard its temporary file, so the target stays
    // untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
