/*
 * Copies and removes files, links and folders without following a link anywhere on the way. Each
 * operation first walks to the parent folder through openFolder(), one component at a time, and
 * then works relative to that descriptor, so a later change to the path's text or its upper
 * folders does not redirect it. Copies are built under a temporary name and renamed into place.
 * Failures return false or -1 with the reason in why, which may be null, and errno has to be read
 * before a close can change it.
 */
#include "NoFollowFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kFolderMode = 0775;

// The constant false lets callers report and leave in one statement.
bool failed(QString* why, const QString& what)
{
    if (why)
        *why = what;
    return false;
}

// Reads errno as it stands, so it has to run before any further system call; callers keep the text
// in a local when they still have descriptors to close.
QString errorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The sha-256 of what fd holds, read from its start.
QByteArray checksumOf(int fd)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char piece[1 << 16];
    // The position belongs to the open descriptor, so an earlier read would otherwise leave out
    // the start of the file.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return QByteArray();
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An empty result equals no real checksum, so removeFile() then refuses to remove the
            // file.
            return QByteArray();
        }
        hash.addData(piece, int(n));
    }
    return hash.result().toHex();
}

bool missing(const QString& path)
{
    struct stat status {};
    // Only ENOENT counts as missing. Other errors, such as a folder that may not be searched, let
    // the caller go on to the open that reports the reason.
    return ::lstat(QFile::encodeName(path).constData(), &status) != 0 && errno == ENOENT;
}

// The plain file name inside its folder, opened there without following a link.
int openPlainFile(const QString& path, int* folder, QString* why)
{
    *folder = NoFollowFiles::openFolder(QFileInfo(path).path(), false, why);
    if (*folder < 0)
        return -1;
    // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the S_ISREG test
    // then turns the pipe away. On success the caller owns both descriptors, on failure neither.
    const int fd = ::openat(*folder, QFile::encodeName(QFileInfo(path).fileName()).constData(),
                            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        failed(why, path + (fd < 0 ? QStringLiteral(": ") + errorText() : QStringLiteral(" is no plain file")));
        if (fd >= 0)
            ::close(fd);
        ::close(*folder);
        *folder = -1;
        return -1;
    }
    return fd;
}

} // namespace

// For /home/ana/x it opens /, then home inside it, then ana, then x, holding one descriptor from
// step to step. O_NOFOLLOW guards only the last component of an open, which is why the path is not
// opened in one call. The caller closes the result.
int NoFollowFiles::openFolder(const QString& path, bool make, QString* why)
{
    if (!path.startsWith(QLatin1Char('/'))) {
        failed(why, path + QStringLiteral(" is not an absolute path"));
        return -1;
    }
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0)
            break;
        // Doubled slashes are skipped by the split, but a dot component is refused, since .. would
        // lead back out of the folder just opened.
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            ::close(fd);
            failed(why, path + QStringLiteral(" is not a plain path"));
            return -1;
        }
        const QByteArray name = QFile::encodeName(part);
        int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // EEXIST means somebody else made the entry in between. The second open still refuses it
        // if it is a link or no folder.
        if (next < 0 && errno == ENOENT && make) {
            // 0775 as the umask allows, as the installer's own folders.
            if (::mkdirat(fd, name.constData(), kFolderMode) == 0 || errno == EEXIST)
                next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            // The reason is taken before the close, which may change errno.
            const QString reason = errno == ENOTDIR || errno == ELOOP ? QStringLiteral("not a folder, or a link")
                                                                      : errorText();
            ::close(fd);
            failed(why, QStringLiteral("%1: %2 on the way: %3").arg(path, part, reason));
            return -1;
        }
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        failed(why, QStringLiteral("/ cannot be opened: ") + errorText());
    return fd;
}

bool NoFollowFiles::makeFolder(const QString& path, QString* why)
{
    // A folder that already exists counts as success.
    const int fd = openFolder(path, true, why);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool NoFollowFiles::copyFile(const QString& source, const QString& target, const QByteArray& checksum, QString* why)
{
    int sourceFolder = -1;
    const int in = openPlainFile(source, &sourceFolder, why);
    if (in < 0)
        return false;
    ::close(sourceFolder);
    // Its mode is used at the end to give the copy the source's permissions.
    struct stat status {};
    ::fstat(in, &status);
    // Read once: the bytes checked are the bytes written.
    QByteArray bytes;
    char piece[1 << 16];
    for (ssize_t n; (n = ::read(in, piece, sizeof piece)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(in);
            return failed(why, source + QStringLiteral(": ") + errorText());
        }
        bytes.append(piece, int(n));
    }
    ::close(in);
    // An empty checksum turns the comparison off. The check comes before the target's folder is
    // made, so a refused source leaves nothing behind.
    if (!checksum.isEmpty() && QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() != checksum)
        return failed(why, source + QStringLiteral(" is not the file its record lists"));

    const int folder = openFolder(QFileInfo(target).path(), true, why);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    // The temporary file lies in the target's own folder because a rename works only within one
    // file system. For a target named app it is called .app.<random>.new.
    const QByteArray temporary =
        "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".new";
    // O_EXCL fails if the name is taken, and mode 0600 keeps the half-written copy from other
    // users until its final mode is set.
    const int out = ::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        ::close(folder);
        return failed(why, target + QStringLiteral(": ") + errorText());
    }
    bool written = true;
    // write() may take fewer bytes than offered, so the loop goes on from done; an empty file
    // skips it and still gets its mode.
    for (qint64 done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(out, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n;
    }
    // The umask can be read only by setting it, so it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Drops the set-user-id, set-group-id and sticky bits and applies the umask by hand, as fchmod
    // ignores it: 0775 under umask 022 becomes 0755. fsync comes before the rename, so the name
    // does not pass to data not yet flushed.
    written = written && ::fchmod(out, status.st_mode & 0777 & ~mask) == 0 && ::fsync(out) == 0;
    const QString reason = errorText();
    // close() stands first so that it runs even after a failed write.
    written = ::close(out) == 0 && written;
    // The rename replaces what is in the way, a link as itself.
    if (!written || ::renameat(folder, temporary.constData(), folder, name.constData()) != 0) {
        const QString renameReason = written ? errorText() : reason;
        ::unlinkat(folder, temporary.constData(), 0);
        ::close(folder);
        return failed(why, target + QStringLiteral(": ") + renameReason);
    }
    ::close(folder);
    return true;
}

bool NoFollowFiles::copyLink(const QString& source, const QString& target, QString* why)
{
    const int sourceFolder = openFolder(QFileInfo(source).path(), false, why);
    if (sourceFolder < 0)
        return false;
    char text[4096];
    const ssize_t size = ::readlinkat(sourceFolder, QFile::encodeName(QFileInfo(source).fileName()).constData(), text,
                                      sizeof text);
    const QString reason = errorText();
    ::close(sourceFolder);
    // A completely filled buffer may hold a shortened target, so it is refused too. readlinkat
    // adds no terminating zero, hence the explicit size further down.
    if (size <= 0 || size == ssize_t(sizeof text))
        return failed(why, source + QStringLiteral(" is no link: ") + reason);
    const int folder = openFolder(QFileInfo(target).path(), true, why);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(target).fileName());
    const QByteArray temporary =
        "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".new";
    // symlinkat cannot replace an existing entry, so the link is made under a temporary name and
    // renamed over the target.
    const bool made = ::symlinkat(QByteArray(text, int(size)).constData(), folder, temporary.constData()) == 0
                      && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0;
    const QString madeReason = errorText();
    if (!made)
        ::unlinkat(folder, temporary.constData(), 0);
    ::close(folder);
    return made || failed(why, target + QStringLiteral(": ") + madeReason);
}

bool NoFollowFiles::removeFile(const QString& path, const QByteArray& checksum, QString* why)
{
    if (missing(path))
        return true;
    int folder = -1;
    const int fd = openPlainFile(path, &folder, why);
    if (fd < 0)
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    struct stat opened {};
    ::fstat(fd, &opened);
    // An empty checksum accepts whatever the file now holds.
    const bool same = checksum.isEmpty() || checksumOf(fd) == checksum;
    ::close(fd);
    // What is unlinked is the entry just checked: the same file in the same
    // folder, opened through no link.
    struct stat now {};
    // Device and inode together identify a file: if another was put under the name since the open,
    // they differ and nothing is removed.
    if (!same || ::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_dev != opened.st_dev
        || now.st_ino != opened.st_ino) {
        ::close(folder);
        return failed(why, path + QStringLiteral(" is no longer the file that was installed"));
    }
    const bool removed = ::unlinkat(folder, name.constData(), 0) == 0;
    const QString reason = errorText();
    ::close(folder);
    return removed || failed(why, path + QStringLiteral(": ") + reason);
}

bool NoFollowFiles::removeEntry(const QString& path, QString* why)
{
    if (missing(path))
        return true;
    const int folder = openFolder(QFileInfo(path).path(), false, why);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // The entry as it is now, never what a link names.
    struct stat status {};
    // AT_REMOVEDIR removes only an empty folder; one that still holds something stays and is
    // reported as a failure.
    bool removed = ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                   && ::unlinkat(folder, name.constData(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) == 0;
    // An entry that vanished since the first check counts as removed.
    removed = removed || errno == ENOENT;
    const QString reason = errorText();
    ::close(folder);
    return removed || failed(why, path + QStringLiteral(": ") + reason);
}
