#include "SiblingTemporaryFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace amplon {

namespace {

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
    if (!file.open())
        return false;
    file.close();
    return true;
}

bool SiblingTemporaryFile::Commit()
{
    QByteArray const from = QFile::encodeName(file.fileName());
    QByteArray const to = QFile::encodeName(target);
    if (!SyncPath(from, O_RDONLY))
        return false;
    struct stat existing;
    mode_t const mode = ::stat(to.constData(), &existing) == 0 ? (existing.st_mode & 07777) : UsualFileMode();
    if (::chmod(from.constData(), mode) != 0)
        return false;
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    file.setAutoRemove(false);
    SyncPath(QFile::encodeName(QFileInfo(target).absolutePath()), O_RDONLY | O_DIRECTORY);
    return true;
}

} // namespace amplon
