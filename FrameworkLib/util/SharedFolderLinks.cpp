/*
 * Walks a path from "/" one element at a time, holding a descriptor of the folder reached so far
 * and putting a link's target in front of the elements still to come. A link is followed only
 * after mayFollow has judged it against the folder it lies in. makeFolder and refusedLinkOn run
 * this same walk and close the descriptor it returns.
 */
#include "SharedFolderLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// The folders on the way are only passed through: searching them is enough,
// as for the kernel's own walk.
constexpr int kWayFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// As many links as the kernel follows in one path.
constexpr int kMostLinks = 40;

// The error comes by value and is set after close, which may change errno, so callers can pass
// errno itself.
int failWith(int fd, int error)
{
    if (fd >= 0)
        ::close(fd);
    errno = error;
    return -1;
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

bool SharedFolderLinks::othersMayWrite(const struct stat& folder)
{
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool SharedFolderLinks::mayFollow(const struct stat& folder, const struct stat& link)
{
    if (!S_ISLNK(link.st_mode) || !othersMayWrite(folder))
        return true;
    // In a root-owned folder of mode 1777, a link of user 1001 is refused to user 1000 but
    // followed for 1001; root's own link is followed for both.
    return link.st_uid == folder.st_uid || link.st_uid == ::geteuid();
}

bool SharedFolderLinks::mayFollow(const QString& path)
{
    struct stat link;
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return true;
    struct stat folder;
    const QString parent = QFileInfo(path).absolutePath();
    // stat rather than lstat: where the parent is itself a link, the owner and mode that count are
    // those of the folder it leads to.
    return ::stat(QFile::encodeName(parent).constData(), &folder) == 0 && mayFollow(folder, link);
}

int SharedFolderLinks::openFolder(const QString& path, bool make, QString* refusedLink)
{
    if (refusedLink)
        refusedLink->clear();
    if (path.isEmpty())
        return failWith(-1, ENOENT);
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList pending = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    int fd = ::open("/", kWayFlags);
    if (fd < 0)
        return -1;
    // Where fd is, in words, to name a refused link.
    QString at = QStringLiteral("/");
    int links = 0;
    while (!pending.isEmpty()) {
        const QString name = pending.takeFirst();
        if (name == QLatin1String("."))
            continue;
        const QByteArray entry = QFile::encodeName(name);
        int next = ::openat(fd, entry.constData(), kWayFlags | O_NOFOLLOW);
        if (next < 0 && errno == ENOENT && make) {
            // EEXIST is no failure: another process may have made the entry since the first try,
            // and the second openat finds out whether it is a folder.
            if (::mkdirat(fd, entry.constData(), 0777) != 0 && errno != EEXIST)
                return failWith(fd, errno);
            next = ::openat(fd, entry.constData(), kWayFlags | O_NOFOLLOW);
        }
        if (next >= 0) {
            ::close(fd);
            fd = next;
            // For ".." openat has already stepped up to the real parent, so the text only loses
            // its last element: "/a/b" becomes "/a".
            at = name == QLatin1String("..") ? QFileInfo(at).path() : joined(at, name);
            continue;
        }
        if (errno != ELOOP && errno != ENOTDIR)
            return failWith(fd, errno);
        // A link, or a file that is no folder. The link itself is held while
        // it is judged and read, so that it cannot be swapped in between.
        const int link = ::openat(fd, entry.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat linkStatus;
        struct stat folderStatus;
        if (link < 0 || ::fstat(link, &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode)) {
            if (link >= 0)
                ::close(link);
            return failWith(fd, ENOTDIR);
        }
        if (::fstat(fd, &folderStatus) != 0 || !mayFollow(folderStatus, linkStatus)) {
            ::close(link);
            if (refusedLink)
                *refusedLink = joined(at, name);
            return failWith(fd, EACCES);
        }
        // Counted over the whole walk, so links that lead to each other end here: 40 are followed,
        // the next gives ELOOP.
        if (++links > kMostLinks) {
            ::close(link);
            return failWith(fd, ELOOP);
        }
        char target[PATH_MAX];
        // The empty name reads the link that the descriptor holds. A result that fills the buffer
        // may be cut short and is refused below.
        const ssize_t length = ::readlinkat(link, "", target, sizeof target);
        const int readError = errno;
        ::close(link);
        if (length <= 0 || size_t(length) >= sizeof target)
            return failWith(fd, length < 0 ? readError : ENAMETOOLONG);
        const QString text = QFile::decodeName(QByteArray(target, int(length)));
        // An absolute target starts again at the root; a relative one goes on from fd, the folder
        // the link lies in.
        if (text.startsWith(QLatin1Char('/'))) {
            ::close(fd);
            fd = ::open("/", kWayFlags);
            if (fd < 0)
                return -1;
            at = QStringLiteral("/");
        }
        // With "link" in /a pointing to "../x", the path /a/link/c leaves "..", "x", "c" to walk.
        pending = text.split(QLatin1Char('/'), Qt::SkipEmptyParts) + pending;
    }
    // fd was opened with O_PATH and cannot be read from; opening "." through it gives a readable
    // descriptor of the same folder.
    const int folder = ::openat(fd, ".", kFolderFlags);
    const int error = errno;
    ::close(fd);
    errno = error;
    return folder;
}

bool SharedFolderLinks::makeFolder(const QString& path, QString* refusedLink)
{
    const int fd = openFolder(path, true, refusedLink);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString SharedFolderLinks::refusedLinkOn(const QString& path)
{
    // Stays empty too when the walk fails for another cause, such as a missing folder.
    QString link;
    const int fd = openFolder(path, false, &link);
    if (fd >= 0)
        ::close(fd);
    return link;
}

QString SharedFolderLinks::reason()
{
    return QStringLiteral("a link another user made in a folder others may write in; it is not followed");
}

QString SharedFolderLinks::refusal(const QString& link)
{
    return link + QStringLiteral(" is ") + reason();
}
