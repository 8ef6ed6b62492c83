/*
 * Finds the reason from file metadata alone, and the first that fits is returned. The link rule
 * comes before any look at the path; then stat tells what the path leads to, and lstat is asked
 * about the entry itself only when stat fails.
 */
#include "FileEntryProblem.h"

#include "SharedFolderLinks.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString linkTarget(const QByteArray& path)
{
    // readlink writes no terminating zero, so the text is cut by the returned length.
    char target[4096];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

} // namespace

QString FileEntryProblem::of(const QString& path)
{
    if (!SharedFolderLinks::mayFollow(path))
        return SharedFolderLinks::reason();
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        // Saved at once, because the lstat below may overwrite errno.
        const int error = errno;
        struct stat link {};
        const bool isLink = ::lstat(name.constData(), &link) == 0 && S_ISLNK(link.st_mode);
        if (error == ELOOP)
            return QStringLiteral("a symbolic link loop");
        // stat gives ENOENT both for a missing entry and for a link whose target is missing;
        // isLink tells them apart, so this test must come first.
        if (isLink && error == ENOENT)
            return QStringLiteral("a dangling symbolic link (to %1)").arg(linkTarget(name));
        if (error == ENOENT)
            return QStringLiteral("missing (removed or renamed)");
        if (error == EACCES)
            return QStringLiteral("permission denied");
        return QStringLiteral("unreadable: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    // stat has followed any link, so the type tested from here on is the target's.
    if (S_ISREG(status.st_mode))
        return QString();
    if (S_ISFIFO(status.st_mode))
        return QStringLiteral("a FIFO (named pipe), not a file");
    if (S_ISSOCK(status.st_mode))
        return QStringLiteral("a socket, not a file");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return QStringLiteral("a device, not a file");
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a regular file");
}
