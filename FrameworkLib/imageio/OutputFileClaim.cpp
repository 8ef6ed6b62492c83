#include "OutputFileClaim.h"

#include "OwnFolders.h"
#include "SafeFileName.h"
#include "SharedFolderLinks.h"
#include "StaleOutputTemporaries.h"
#include "UniqueFilePath.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kSuffixLength = 6;
// Enough for any folder that is not being filled on purpose to defeat it.
constexpr int kMaxNameTries = 10000;

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < kSuffixLength; ++i)
        suffix.append(QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]));
    return suffix;
}

// Whether the file system refuses the operation as such rather than for
// this name, so that the next way of moving the file may still work.
bool notSupportedHere(int error)
{
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EPERM ||
           error == EMLINK;
}

} // namespace

OutputFileClaim::OutputFileClaim(const QString& destination, Existing existing, const QString& ownFoldersBelow,
                                 const QString& describes)
    : destination_(QFileInfo(destination).absoluteFilePath())
    , existing_(existing)
{
    if (!describes.isEmpty()) {
        struct stat photo;
        othersMay_ = ::stat(encoded(describes).constData(), &photo) == 0 ? (photo.st_mode & 0077) : 0;
    }
    if (!openFolder(ownFoldersBelow))
        return;
    StaleOutputTemporaries::removeOnce(QFileInfo(destination_).absolutePath());
    open();
}

OutputFileClaim::~OutputFileClaim()
{
    // A name that leads elsewhere by now is someone else's file.
    if (!committed_ && !temporary_.isEmpty() && temporaryIsOurs())
        ::unlinkat(folderFd_, temporaryName_.constData(), 0);
    if (fd_ >= 0)
        ::close(fd_);
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

QString OutputFileClaim::temporaryName(const QString& fileName, const QString& suffix)
{
    // "." before and "." plus the suffix after the name.
    const int extra = 2 + suffix.toUtf8().size();
    return QLatin1Char('.') + SafeFileName::capped(fileName, SafeFileName::kMaxNameBytes - extra) + QLatin1Char('.') +
           suffix;
}

QString OutputFileClaim::descriptorPath() const
{
    return fd_ >= 0 ? QStringLiteral("/proc/self/fd/%1").arg(fd_) : QString();
}

bool OutputFileClaim::wasRefused() const
{
    return error_ == EACCES || error_ == EPERM || error_ == EROFS;
}

bool OutputFileClaim::openFolder(const QString& ownFoldersBelow)
{
    const QString folder = QFileInfo(destination_).absolutePath();
    // The user's folder may be reached through links, though not through
    // another user's in a shared folder; the program's own folders below it
    // never are.
    folderFd_ = ownFoldersBelow.isEmpty() ? SharedFolderLinks::openFolder(folder, false)
                                          : OwnFolders::open(ownFoldersBelow, folder, true);
    if (folderFd_ < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool OutputFileClaim::open()
{
    const QString fileName = QFileInfo(destination_).fileName();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = temporaryName(fileName, randomSuffix());
        const QByteArray bytes = encoded(name);
        // 0666 before the umask, as any new file of the user's, less what
        // the photograph it describes keeps from others: never readable by
        // them for a moment. Read and write: libtiff reads back what it wrote.
        const int fd = ::openat(folderFd_, bytes.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                0666 & (0700 | othersMay_));
        if (fd < 0) {
            error_ = errno;
            if (error_ == EEXIST)
                continue;
            return false;
        }
        // Held until the object goes: the sign to other writers' clean-up
        // that this temporary is in use.
        ::flock(fd, LOCK_EX | LOCK_NB);
        fd_ = fd;
        temporaryName_ = bytes;
        temporary_ = QFileInfo(destination_).absolutePath() + QLatin1Char('/') + name;
        error_ = 0;
        return true;
    }
    return false;
}

bool OutputFileClaim::temporaryIsOurs() const
{
    return nameIsOurs(temporaryName_);
}

bool OutputFileClaim::nameIsOurs(const QByteArray& name) const
{
    struct stat named;
    struct stat held;
    return fd_ >= 0 && ::fstatat(folderFd_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd_, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool OutputFileClaim::placedIsOurs(const QString& target)
{
    // What was swapped in between the look at the temporary and the rename
    // went in its place: a link is taken out again at once, and the write
    // counts as failed.
    const QByteArray name = encoded(QFileInfo(target).fileName());
    if (nameIsOurs(name))
        return true;
    struct stat placed;
    if (::fstatat(folderFd_, name.constData(), &placed, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(placed.st_mode))
        ::unlinkat(folderFd_, name.constData(), 0);
    error_ = ESTALE;
    return false;
}

bool OutputFileClaim::write(const char* data, qint64 size)
{
    return writeBytes(data, size, -1);
}

bool OutputFileClaim::writeAt(qint64 offset, const char* data, qint64 size)
{
    return offset >= 0 && writeBytes(data, size, offset);
}

bool OutputFileClaim::writeBytes(const char* data, qint64 size, qint64 offset)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = offset < 0 ? ::write(fd_, data, size_t(size))
                                           : ::pwrite(fd_, data, size_t(size), off_t(offset));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        size -= written;
        if (offset >= 0)
            offset += written;
    }
    return true;
}

QString OutputFileClaim::commit()
{
    if (fd_ < 0 || committed_)
        return QString();
    // The descriptor's file is the one a writer that worked by name wrote
    // too (descriptorPath).
    if (::fsync(fd_) != 0) {
        error_ = errno;
        return QString();
    }
    if (!temporaryIsOurs()) {
        error_ = ESTALE;
        return QString();
    }

    const QString folder = QFileInfo(destination_).absolutePath();
    QString target = destination_;
    if (existing_ == Existing::Replace) {
        const QByteArray name = encoded(QFileInfo(target).fileName());
        // A link under the name is replaced as a link, never followed.
        struct stat existing;
        if (::fstatat(folderFd_, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
            ::fchmod(fd_, existing.st_mode & 07777 & ~(0077 & ~othersMay_));
        if (::renameat(folderFd_, temporaryName_.constData(), folderFd_, name.constData()) != 0) {
            error_ = errno;
            return QString();
        }
    } else {
        QSet<QString> tried;
        bool moved = false;
        for (int attempt = 0; attempt < kMaxNameTries && !moved; ++attempt) {
            bool taken = false;
            moved = moveWithoutReplacing(QFileInfo(target).fileName(), taken);
            if (!moved && !taken)
                return QString();
            if (!moved) {
                tried.insert(target);
                target = uniqueFilePath(target, tried);
                // A free name elsewhere would leave this folder.
                if (QFileInfo(target).absolutePath() != folder) {
                    error_ = EEXIST;
                    return QString();
                }
            }
        }
        if (!moved) {
            error_ = EEXIST;
            return QString();
        }
    }
    committed_ = true;
    if (!placedIsOurs(target))
        return QString();
    // The new name itself survives a power cut only once its folder is on disk.
    ::fsync(folderFd_);
    return target;
}

bool OutputFileClaim::moveWithoutReplacing(const QString& targetName, bool& taken)
{
    const QByteArray from = temporaryName_;
    const QByteArray to = encoded(targetName);
    taken = false;
    if (::renameat2(folderFd_, from.constData(), folderFd_, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (nameTaken(taken) || !notSupportedHere(error_))
        return false;
    // File systems without that rename: a second name that cannot replace,
    // then the temporary one goes.
    if (::linkat(folderFd_, from.constData(), folderFd_, to.constData(), 0) == 0) {
        ::unlinkat(folderFd_, from.constData(), 0);
        return true;
    }
    if (nameTaken(taken) || !notSupportedHere(error_))
        return false;
    // Nor links (FAT, some network shares): the name is taken by an empty
    // file of our own, which the finished one then replaces.
    const int placeholder =
        ::openat(folderFd_, to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (placeholder < 0) {
        nameTaken(taken);
        return false;
    }
    ::close(placeholder);
    if (::renameat(folderFd_, from.constData(), folderFd_, to.constData()) != 0) {
        error_ = errno;
        ::unlinkat(folderFd_, to.constData(), 0);
        return false;
    }
    return true;
}

bool OutputFileClaim::nameTaken(bool& taken)
{
    error_ = errno;
    taken = error_ == EEXIST;
    return taken;
}
