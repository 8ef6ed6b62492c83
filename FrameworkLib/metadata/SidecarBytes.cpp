/*
 * Reads a sidecar whole, in two steps: open reaches the file through a descriptor of its folder,
 * and read checks and loads what was opened. Between them a failure travels as -1 with the reason
 * in errno, which read turns into words for the caller.
 */
#include "SidecarBytes.h"

#include "BFXmpPathInfo.h"
#include "OwnFolders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The whole of a regular file of at most `largest` bytes; empty, with the
// reason in problem when there is one.
QByteArray readWhole(int fd, qint64 largest, QString& problem)
{
    // Asking the descriptor rather than the path makes sure the file examined is the one read,
    // even if the name is replaced meanwhile.
    struct stat status;
    if (::fstat(fd, &status) != 0) {
        problem = QStringLiteral("the sidecar cannot be looked at: %1").arg(systemWords(errno));
        return QByteArray();
    }
    if (!S_ISREG(status.st_mode)) {
        problem = QStringLiteral("the sidecar is not a regular file");
        return QByteArray();
    }
    // Also bounds the allocation and the cast to int below, so largest must itself fit an int.
    if (status.st_size > largest) {
        problem = QStringLiteral("the sidecar is larger than %1 MB").arg(largest / (1024 * 1024));
        return QByteArray();
    }
    QByteArray bytes(int(status.st_size), Qt::Uninitialized);
    int at = 0;
    while (at < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + at, size_t(bytes.size() - at));
        // A signal interrupted the read before any byte arrived; it is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = QStringLiteral("the sidecar cannot be read: %1").arg(systemWords(errno));
            return QByteArray();
        }
        if (got == 0)
            break;
        at += int(got);
    }
    // A file cut shorter meanwhile is what it now holds.
    bytes.truncate(at);
    return bytes;
}

} // namespace

int SidecarBytes::open(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const int folderFd = OwnFolders::open(BFXmpPathInfo::userFolderOf(folder), folder, false);
    if (folderFd < 0)
        return -1;
    // Not blocking on a pipe planted under the name.
    const int fd = ::openat(folderFd, QFile::encodeName(info.fileName()).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Closing the folder may overwrite errno, which read still needs to tell a link from a missing
    // file.
    const int error = errno;
    ::close(folderFd);
    errno = error;
    return fd;
}

bool SidecarBytes::read(const QString& path, qint64 largest, QByteArray& bytes, QString* why)
{
    QString problem;
    const int fd = open(path);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            problem = QStringLiteral("the sidecar is a link, or lies in a folder reached through one; a sidecar is "
                                     "read only from a regular file");
        else if (error != ENOENT)
            problem = QStringLiteral("the sidecar cannot be opened: %1").arg(systemWords(error));
        bytes.clear();
    } else {
        bytes = readWhole(fd, largest, problem);
        ::close(fd);
    }
    if (why)
        *why = problem;
    // An empty file also gives false with no reason, just like a missing one; only a non-empty
    // reason marks a failure.
    return !bytes.isEmpty();
}
