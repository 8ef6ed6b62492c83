#include "OutputFileClaim.h"

#include "SafeFileName.h"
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

OutputFileClaim::OutputFileClaim(const QString& destination, Existing existing)
    : destination_(QFileInfo(destination).absoluteFilePath())
    , existing_(existing)
{
    StaleOutputTemporaries::removeOnce(QFileInfo(destination_).absolutePath());
    open();
}

OutputFileClaim::~OutputFileClaim()
{
    if (!committed_ && !temporary_.isEmpty())
        ::unlink(encoded(temporary_).constData());
    if (fd_ >= 0)
        ::close(fd_);
}

QString OutputFileClaim::temporaryName(const QString& fileName, const QString& suffix)
{
    // "." before and "." plus the suffix after the name.
    const int extra = 2 + suffix.toUtf8().size();
    return QLatin1Char('.') + SafeFileName::capped(fileName, SafeFileName::kMaxNameBytes - extra) + QLatin1Char('.') +
           suffix;
}

bool OutputFileClaim::wasRefused() const
{
    return error_ == EACCES || error_ == EPERM || error_ == EROFS;
}

bool OutputFileClaim::open()
{
    const QFileInfo info(destination_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = info.absolutePath() + QLatin1Char('/') + temporaryName(info.fileName(), randomSuffix());
        // 0666 before the umask, as any new file of the user's.
        const int fd = ::open(encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        temporary_ = path;
        error_ = 0;
        return true;
    }
    return false;
}

bool OutputFileClaim::write(const char* data, qint64 size)
{
    if (fd_ < 0)
        return false;
    while (size > 0) {
        const ssize_t written = ::write(fd_, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error_ = written < 0 ? errno : ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QString OutputFileClaim::commit()
{
    if (fd_ < 0 || committed_)
        return QString();
    // Through a fresh descriptor: a writer that worked by name may have
    // rewritten the file in its own way.
    const int sync = ::open(encoded(temporary_).constData(), O_RDONLY | O_CLOEXEC);
    if (sync < 0 || ::fsync(sync) != 0) {
        error_ = errno;
        if (sync >= 0)
            ::close(sync);
        return QString();
    }
    ::close(sync);

    QString target = destination_;
    if (existing_ == Existing::Replace) {
        struct stat existing;
        if (::stat(encoded(target).constData(), &existing) == 0)
            ::chmod(encoded(temporary_).constData(), existing.st_mode & 07777);
        if (std::rename(encoded(temporary_).constData(), encoded(target).constData()) != 0) {
            error_ = errno;
            return QString();
        }
    } else {
        QSet<QString> tried;
        bool moved = false;
        for (int attempt = 0; attempt < kMaxNameTries && !moved; ++attempt) {
            bool taken = false;
            moved = moveWithoutReplacing(target, taken);
            if (!moved && !taken)
                return QString();
            if (!moved) {
                tried.insert(target);
                target = uniqueFilePath(target, tried);
            }
        }
        if (!moved) {
            error_ = EEXIST;
            return QString();
        }
    }
    committed_ = true;
    syncFolder();
    return target;
}

bool OutputFileClaim::moveWithoutReplacing(const QString& target, bool& taken)
{
    const QByteArray from = encoded(temporary_);
    const QByteArray to = encoded(target);
    taken = false;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (nameTaken(taken) || !notSupportedHere(error_))
        return false;
    // File systems without that rename: a second name that cannot replace,
    // then the temporary one goes.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (nameTaken(taken) || !notSupportedHere(error_))
        return false;
    // Nor links (FAT, some network shares): the name is taken by an empty
    // file of our own, which the finished one then replaces.
    const int placeholder = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (placeholder < 0) {
        nameTaken(taken);
        return false;
    }
    ::close(placeholder);
    if (std::rename(from.constData(), to.constData()) != 0) {
        error_ = errno;
        ::unlink(to.constData());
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

void OutputFileClaim::syncFolder() const
{
    // The new name itself survives a power cut only once its folder is on disk.
    const int folder = ::open(encoded(QFileInfo(destination_).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}
