#include "OwnFolders.h"

#include "SharedFolderLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

int failWith(int fd)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

} // namespace

namespace OwnFolders {

int open(const QString& base, const QString& folder, bool make)
{
    const QString top = QDir::cleanPath(QFileInfo(base).absoluteFilePath());
    const QString wanted = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList below;
    if (wanted != top) {
        const QString prefix = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        if (!wanted.startsWith(prefix)) {
            errno = EINVAL;
            return -1;
        }
        below = wanted.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    }
    // The user's folder as the kernel would reach it, but never through a
    // link another user made in a folder others may write in.
    int fd = SharedFolderLinks::openFolder(top, false);
    if (fd < 0)
        return -1;
    for (const QString& name : qAsConst(below)) {
        const QByteArray entry = QFile::encodeName(name);
        int next = ::openat(fd, entry.constData(), kFolderFlags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT && make) {
            if (::mkdirat(fd, entry.constData(), 0777) != 0 && errno != EEXIST)
                return failWith(fd);
            next = ::openat(fd, entry.constData(), kFolderFlags | O_NOFOLLOW);
        }
        if (next < 0 && errno == ENOTDIR) {
            // The kernel says ENOTDIR for a link opened as a folder without
            // following it: a link is told as one.
            struct stat entryStatus;
            if (::fstatat(fd, entry.constData(), &entryStatus, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entryStatus.st_mode))
                errno = ELOOP;
            else
                errno = ENOTDIR;
        }
        if (next < 0)
            return failWith(fd);
        ::close(fd);
        fd = next;
    }
    return fd;
}

} // namespace OwnFolders
