#include "FileTransfer.h"

#include "BFXmpPathInfo.h"
#include "OutputFileClaim.h"
#include "PlatformHelpers.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace FileTransfer {

namespace {

constexpr size_t kChunkBytes = 1 << 20;

QFileDevice::FileError writeErrorOf(int error)
{
    return error == ENOSPC || error == EDQUOT ? QFileDevice::ResourceError : QFileDevice::WriteError;
}

} // namespace

bool copyInto(OutputFileClaim& temporary, const QString& source, QFileDevice::FileError& error)
{
    if (!temporary.isOpen()) {
        error = temporary.wasRefused() ? QFileDevice::PermissionsError : QFileDevice::OpenError;
        return false;
    }
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = QFileDevice::OpenError;
        return false;
    }
    std::vector<char> buffer(kChunkBytes);
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = QFileDevice::ReadError;
            copied = false;
            break;
        }
        if (got == 0)
            break;
        if (!temporary.write(buffer.data(), qint64(got))) {
            error = writeErrorOf(temporary.error());
            copied = false;
            break;
        }
    }
    ::close(in);
    if (copied)
        error = QFileDevice::NoError;
    return copied;
}

std::unique_ptr<OutputFileClaim> newTemporary(const QString& target, const QString& describes)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString userFolder = BFXmpPathInfo::userFolderOf(folder);
    return std::make_unique<OutputFileClaim>(target, OutputFileClaim::Existing::Replace,
                                             userFolder == folder ? QString() : userFolder, describes);
}

bool copyOnto(const QString& source, const QString& target, QFileDevice::FileError& error)
{
    const std::unique_ptr<OutputFileClaim> temporary = newTemporary(target, source);
    if (!copyInto(*temporary, source, error))
        return false;
    if (temporary->commit().isEmpty()) {
        error = temporary->error() == ENOSPC ? QFileDevice::ResourceError : QFileDevice::RenameError;
        return false;
    }
    return true;
}

bool renameOnto(const QString& temporary, const QString& target)
{
    return ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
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
    const std::unique_ptr<OutputFileClaim> temporary = newTemporary(target, source);
    if (!copyInto(*temporary, source, error))
        return false;
    if (!Util::sameFileContent(source, temporary->descriptorPath()) || temporary->commit().isEmpty()) {
        error = QFileDevice::CopyError;
        return false;
    }
    if (!moveToTrash(QFileInfo(source)))
        QFile::remove(source);
    error = QFileDevice::NoError;
    return true;
}

} // namespace FileTransfer
