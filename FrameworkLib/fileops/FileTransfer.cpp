#include "FileTransfer.h"

#include "PlatformHelpers.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace FileTransfer {

namespace {

bool flushToDisk(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

QString temporaryPath(const QString& target)
{
    return target + QStringLiteral(".copy.TMP");
}

bool renameOnto(const QString& temporary, const QString& target)
{
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
}

bool copyToTemporary(const QString& source, const QString& temporary, QFileDevice::FileError& error)
{
    if (Util::pathExists(temporary))
        QFile::remove(temporary);
    QFile file(source);
    if (!file.copy(temporary)) {
        error = file.error() == QFileDevice::NoError ? QFileDevice::CopyError : file.error();
        return false;
    }
    if (!flushToDisk(temporary)) {
        QFile::remove(temporary);
        error = QFileDevice::WriteError;
        return false;
    }
    error = QFileDevice::NoError;
    return true;
}

bool moveFile(const QString& source, const QString& target, QFileDevice::FileError& error)
{
    // Not QFile::rename: between volumes it copies and removes the source
    // without looking at the copy.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
        error = QFileDevice::NoError;
        return true;
    }
    if (errno != EXDEV) {
        error = QFileDevice::RenameError;
        return false;
    }
    const QString temporary = temporaryPath(target);
    if (!copyToTemporary(source, temporary, error))
        return false;
    if (!Util::sameFileContent(source, temporary)
        || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        error = QFileDevice::CopyError;
        return false;
    }
    if (!moveToTrash(QFileInfo(source)))
        QFile::remove(source);
    error = QFileDevice::NoError;
    return true;
}

} // namespace FileTransfer
