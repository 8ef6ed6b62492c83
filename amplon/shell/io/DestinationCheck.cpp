#include "DestinationCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/statvfs.h>
#include <unistd.h>

namespace amplon {

namespace {

QString Tr(char const* text)
{
    return QCoreApplication::translate("DestinationCheck", text);
}

// Creates, writes one byte to and removes a hidden file in folder; 0, or
// the errno of the step that failed.
int ProbeWrite(QString const& folder)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.amplon3-probe-XXXXXX"));
    int const fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    int error = 0;
    char const byte = 0;
    if (::write(fd, &byte, 1) != 1)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    ::unlink(name.constData());
    return error;
}

} // namespace

QString DestinationCheck::causeOf(int error, QString const& folder)
{
    QString const shown = QDir::toNativeSeparators(folder);
    switch (error)
    {
    case EACCES:
    case EPERM:
        return Tr("You have no permission to write in the folder '%1'.").arg(shown);
    case EROFS:
        return Tr("The folder '%1' is on a disk that can only be read.").arg(shown);
    case ENOSPC:
    case EDQUOT:
        return Tr("The disk holding the folder '%1' is full.").arg(shown);
    case ENOENT:
        return Tr("The folder '%1' does not exist.").arg(shown);
    case ENOTDIR:
        return Tr("'%1' is not a folder.").arg(shown);
    default:
        return Tr("The folder '%1' cannot be written: %2.").arg(shown, QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString DestinationCheck::problem(QString const& outputPath)
{
    QString const folder = QFileInfo(outputPath).absolutePath();
    QFileInfo const info(folder);
    if (!info.exists())
        return causeOf(ENOENT, folder);
    if (!info.isDir())
        return causeOf(ENOTDIR, folder);
    // A folder that is there yet answers "no such file" (such as /proc)
    // takes no files of any kind.
    if (int const error = ProbeWrite(folder))
        return error == ENOENT ? Tr("The folder '%1' takes no new files.").arg(QDir::toNativeSeparators(folder))
                               : causeOf(error, folder);
    if (diskFull(folder))
        return causeOf(ENOSPC, folder);
    return QString();
}

bool DestinationCheck::diskFull(QString const& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return false;
    // Blocks left to this user (root may also take the reserved ones).
    fsblkcnt_t const free = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    return free == 0;
}

} // namespace amplon
