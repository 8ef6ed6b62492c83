#include "SiblingTemporaryFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace amplon {

namespace {

// Whether the name leads to the file of the descriptor.
bool NameLeadsTo(QByteArray const& name, int fd)
{
    struct stat named;
    struct stat held;
    return ::lstat(name.constData(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

bool SyncPath(QByteArray const& path, int flags)
{
    int const fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool const ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

mode_t UsualFileMode()
{
    mode_t const mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

SiblingTemporaryFile::SiblingTemporaryFile(QString targetPath) : target(std::move(targetPath))
{
    QFileInfo const info(target);
    // A hidden name with the target's suffix, so that tools that go by the
    // suffix see the right format while it is written.
    file.setFileTemplate(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() +
                         QStringLiteral(".XXXXXX.") + info.suffix());
}

bool SiblingTemporaryFile::Create()
{
    // Kept open: every write goes through this descriptor. Named at once, as
    // any file being written is seen.
    return file.open() && !file.fileName().isEmpty();
}

QString SiblingTemporaryFile::path() const
{
    return file.isOpen() ? QStringLiteral("/proc/self/fd/%1").arg(file.handle()) : QString();
}

bool SiblingTemporaryFile::Sync()
{
    return file.isOpen() && ::fsync(file.handle()) == 0;
}

bool SiblingTemporaryFile::Commit()
{
    if (!Sync())
        return false;
    int const fd = file.handle();
    QByteArray const from = QFile::encodeName(file.fileName());
    QByteArray const to = QFile::encodeName(target);
    // A link under the target's name is replaced, never followed.
    struct stat existing;
    mode_t const mode = ::lstat(to.constData(), &existing) == 0 && S_ISREG(existing.st_mode)
                            ? (existing.st_mode & 07777)
                            : UsualFileMode();
    if (::fchmod(fd, mode) != 0 || !NameLeadsTo(from, fd))
        return false;
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    // Something swapped in for the temporary went in its place: a link is
    // taken out again at once.
    if (!NameLeadsTo(to, fd))
    {
        struct stat placed;
        if (::lstat(to.constData(), &placed) == 0 && S_ISLNK(placed.st_mode))
            ::unlink(to.constData());
        return false;
    }
    SyncPath(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace amplon
