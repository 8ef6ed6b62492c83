/*
 * Copies, moves and removes files so that a target name only ever receives a finished file. A copy
 * is built in three steps: newTemporary makes the claim, copyInto fills it and its commit puts it
 * onto the target. moveFile opens the target's folder and passes the descriptor to moveInto, which
 * renames where it can and copies only between file systems. The copies and moves return false on
 * failure and leave the reason in `error`, while trashOrRemoveIn gives its reason as text.
 */
#include "FileTransfer.h"

#include "BFXmpPathInfo.h"
#include "LogToConsole.h"
#include "OutputFileClaim.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"
#include "Util.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <vector>

namespace FileTransfer {

namespace {

// 1 << 20 is 1048576 bytes, one MiB for each read; the buffer is on the heap because this is much
// for a thread's stack.
constexpr size_t kChunkBytes = 1 << 20;

// Keeps a full disk or a used-up quota apart from other write failures, so that the caller can
// tell the user to make room.
QFileDevice::FileError writeErrorOf(int error)
{
    return error == ENOSPC || error == EDQUOT ? QFileDevice::ResourceError : QFileDevice::WriteError;
}

} // namespace

bool copyInto(OutputFileClaim& temporary, const QString& source, QFileDevice::FileError& error)
{
    // The claim may have failed when it was made. A refusal is reported as a permissions error,
    // any other reason as a failed open, and the source is not opened in either case.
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
        // A signal came before any byte was read. Nothing is lost, so the read is repeated rather
        // than counted as a failure.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = QFileDevice::ReadError;
            copied = false;
            break;
        }
        if (got == 0)
            break;
        // Only the bytes just read are valid, since a read may return less than the buffer holds.
        // A file of 2.5 MiB usually gives two full blocks, one half block and then 0, which ends
        // the loop.
        if (!temporary.write(buffer.data(), qint64(got))) {
            error = writeErrorOf(temporary.error());
            copied = false;
            break;
        }
    }
    ::close(in);
    // Set only here, so that the error of a failed read or write stays as the loop left it.
    if (copied)
        error = QFileDevice::NoError;
    return copied;
}

std::unique_ptr<OutputFileClaim> newTemporary(const QString& target, const QString& describes)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QString userFolder = BFXmpPathInfo::userFolderOf(folder);
    // When the photo folder is the target's own folder there is no sidecar folder in between, so
    // an empty name is passed instead.
    return std::make_unique<OutputFileClaim>(target, OutputFileClaim::Existing::Replace,
                                             userFolder == folder ? QString() : userFolder, describes);
}

bool copyOnto(const QString& source, const QString& target, QFileDevice::FileError& error)
{
    // The source also serves as the photograph whose readability limits that of the copy.
    const std::unique_ptr<OutputFileClaim> temporary = newTemporary(target, source);
    if (!copyInto(*temporary, source, error))
        return false;
    // An empty result means that the commit failed, and the claim's error then tells a full disk
    // from a failed rename.
    if (temporary->commit().isEmpty()) {
        error = temporary->error() == ENOSPC ? QFileDevice::ResourceError : QFileDevice::RenameError;
        return false;
    }
    return true;
}

bool renameOnto(const QString& temporary, const QString& target, int folder)
{
    // renameat ignores the descriptor when it is given an absolute path, so only the bare name may
    // go with it: /a/b/c.jpg becomes c.jpg inside `folder`. Without a descriptor the whole target
    // path is used.
    const QByteArray into = QFile::encodeName(folder < 0 ? target : QFileInfo(target).fileName());
    return ::renameat(AT_FDCWD, QFile::encodeName(temporary).constData(), folder < 0 ? AT_FDCWD : folder,
                      into.constData()) == 0;
}

// `refusedLink` is written on every call that passes it, before the outcome is known, so an empty
// string there means that no link was refused.
bool moveFile(const QString& source, const QString& target, QFileDevice::FileError& error, QString* refusedLink)
{
    QString refused;
    const int folder = SharedFolderLinks::openFolder(QFileInfo(target).absolutePath(), false, &refused);
    if (refusedLink)
        *refusedLink = refused;
    if (folder < 0) {
        if (!refused.isEmpty())
            LogToConsole(QStringLiteral("Move of %1: %2").arg(source, SharedFolderLinks::refusal(refused)));
        error = refused.isEmpty() ? QFileDevice::RenameError : QFileDevice::PermissionsError;
        return false;
    }
    // moveInto only borrows the descriptor; it is closed here whether the move succeeded or not.
    const bool moved = moveInto(source, folder, target, error);
    ::close(folder);
    return moved;
}

bool moveInto(const QString& source, int folder, const QString& target, QFileDevice::FileError& error)
{
    // Not QFile::rename: between volumes it copies and removes the source
    // without looking at the copy.
    if (renameOnto(source, target, folder)) {
        error = QFileDevice::NoError;
        return true;
    }
    // EXDEV means that the two paths are on different file systems, the one case that a copy can
    // solve. Any other error ends the move with the source untouched.
    if (errno != EXDEV) {
        error = QFileDevice::RenameError;
        return false;
    }
    const std::unique_ptr<OutputFileClaim> temporary = newTemporary(target, source);
    if (!copyInto(*temporary, source, error))
        return false;
    // The order matters: the bytes are compared while the copy still has its temporary name, so a
    // copy that differs is never committed onto the target. The source is given up only after both
    // tests have passed.
    if (!Util::sameFileContent(source, temporary->descriptorPath()) || temporary->commit().isEmpty()) {
        error = QFileDevice::CopyError;
        return false;
    }
    if (!moveToTrash(QFileInfo(source)))
        QFile::remove(source);
    error = QFileDevice::NoError;
    return true;
}

bool trashOrRemoveIn(int folder, const QString& path, QString* reason)
{
    const QFileInfo file(path);
    struct stat checked;
    struct stat reached;
    // A device and inode number together identify a folder. If the path now leads to a different
    // pair, the folder was replaced or moved since the descriptor was opened, and nothing is
    // removed.
    if (::fstat(folder, &checked) != 0 || ::stat(QFile::encodeName(file.absolutePath()).constData(), &reached) != 0 ||
        checked.st_dev != reached.st_dev || checked.st_ino != reached.st_ino) {
        if (reason)
            *reason = QStringLiteral("its folder is no longer the one it was in");
        return false;
    }
    if (moveToTrash(file))
        return true;
    // The trash refused it: removed from the checked folder itself.
    if (::unlinkat(folder, QFile::encodeName(file.fileName()).constData(), 0) == 0 || errno == ENOENT)
        return true;
    if (reason)
        *reason = qt_error_string(errno);
    return false;
}

} // namespace FileTransfer
