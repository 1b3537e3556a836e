#include "presetmodel/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool readWholeFile(const QString& path, QByteArray* bytes) {
    // Opened and read without blocking: only a regular file is read, and a
    // read that would wait fails (EAGAIN) instead of passing for the end.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    QByteArray read;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        read.append(buffer, qsizetype(n));
    }
    *bytes = read;
    return true;
}

namespace {

// The folder part of path and its last name.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

QByteArray lastNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// Whether path goes up a folder somewhere: only then can the folders as
// written and the folders the system walks through differ.
bool goesUp(const QByteArray& path) {
    const QList<QByteArray> names = path.split('/');
    return names.contains("..");
}

// The folder's path without links, "." or "..", or empty when it cannot be had.
QByteArray realFolder(const QByteArray& folder) {
    char resolved[PATH_MAX];
    return ::realpath(folder.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

} // namespace

QString linkTargetPath(const QString& path) {
    // Qt's symLinkTarget() joins a relative link to the folder as written
    // and then drops each "..", which lands elsewhere when that folder is
    // reached through a link: here a link that goes up starts from the real
    // folder.
    QByteArray current = QFile::encodeName(path);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(current.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            if (depth == 0)
                return path;
            if (!goesUp(current))
                return QDir::cleanPath(QFile::decodeName(current));
            // A path whose folder is real, so that later folder and name
            // arithmetic on it agrees with the system.
            const QByteArray folder = realFolder(folderOf(current));
            if (folder.isEmpty())
                return QDir::cleanPath(QFile::decodeName(current));
            return QFile::decodeName((folder == "/" ? QByteArray() : folder) + '/' +
                                     lastNameOf(current));
        }
        QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1,
                          Qt::Uninitialized);
        const ssize_t length =
            ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return path;
        target.truncate(length);
        if (target.startsWith('/')) {
            current = target;
            continue;
        }
        QByteArray folder = folderOf(current);
        if (goesUp(target)) {
            const QByteArray real = realFolder(folder);
            if (!real.isEmpty())
                folder = real;
        }
        current = (folder == "/" ? QByteArray() : folder) + '/' + target;
    }
    return path;
}

bool replaceWholeFile(const QString& path, const QByteArray& bytes) {
    // The file where the links lead is replaced, and the links stay.
    const QString target = linkTargetPath(path);
    // Only a regular file is replaced (or a new one made): a FIFO, a device
    // or a folder would get a regular file in its place, and a link that
    // goes round in a loop would be replaced itself.
    struct stat info {};
    if (::stat(QFile::encodeName(target).constData(), &info) == 0 ? !S_ISREG(info.st_mode)
                                                                  : errno != ENOENT)
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
