/*
 * Moves a catalog folder to a new place and returns the folder in which the catalog is to be
 * opened. run first settles the cases without a move, then takes the old catalog's lock and tries
 * a plain rename. Where that fails, copyThenRemove copies the whole tree, syncs it and only then
 * deletes the old one. If the copy fails, undoCopies uses the lists of copied files and made
 * folders to take back just what this run created, and the old folder stays in use.
 */
#include "CatalogFolderMove.h"

#include "LogToConsole.h"
#include "PrivateFiles.h"
#include "SingleInstanceLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Works for folders too: syncing a folder puts the names of its new entries on the disk, which
// syncing the files alone does not ensure.
bool syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

} // namespace

// Cleaned paths let run compare the two as text: "/a/b/" and "/a/b" become equal.
CatalogFolderMove::CatalogFolderMove(const QString& oldFolder, const QString& newFolder)
    : oldFolder_(QDir::cleanPath(oldFolder)), newFolder_(QDir::cleanPath(newFolder))
{
}

bool CatalogFolderMove::holdsCatalog(const QString& folder)
{
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("lumivane.db"))) ||
           QFileInfo::exists(dir.filePath(QStringLiteral("extra.db")));
}

QString CatalogFolderMove::run()
{
    if (oldFolder_ == newFolder_ || !holdsCatalog(oldFolder_))
        return newFolder_;
    // When both places hold a catalog the new one wins, and nothing is merged or deleted.
    if (holdsCatalog(newFolder_)) {
        LogToConsole(QStringLiteral("Catalog: using the catalog in %1; the earlier one in %2 is left as it is")
                         .arg(newFolder_, oldFolder_));
        return newFolder_;
    }
    // A program still writing the old catalog keeps it where it is.
    SingleInstanceLock lock(QFile::encodeName(QDir(oldFolder_).filePath(QStringLiteral("catalog.lock"))).toStdString());
    // The lock object lives until run returns, so it covers the rename, the copy and the removal.
    if (lock.tryAcquire() != SingleInstanceLock::State::Held) {
        LogToConsole(QStringLiteral("Catalog: the catalog in %1 is in use; it is opened where it is").arg(oldFolder_));
        return oldFolder_;
    }
    // Only the parent is made here, because renameWhole needs the new folder itself to be absent.
    if (!PrivateFiles::makeFolder(QFileInfo(newFolder_).absolutePath())) {
        LogToConsole(QStringLiteral("Catalog: could not move the catalog from %1 to %2: the folder could not be made; "
                                    "it is opened where it is")
                         .arg(oldFolder_, newFolder_));
        return oldFolder_;
    }
    if (renameWhole()) {
        LogToConsole(QStringLiteral("Catalog: moved the catalog from %1 to %2").arg(oldFolder_, newFolder_));
        return newFolder_;
    }
    // A rename cannot cross file systems, which is where the copy is needed.
    if (copyThenRemove()) {
        LogToConsole(QStringLiteral("Catalog: copied the catalog from %1 to %2").arg(oldFolder_, newFolder_));
        return newFolder_;
    }
    // copyThenRemove returns false only before it starts deleting from the old folder, so the
    // copies can go without losing data.
    undoCopies();
    LogToConsole(QStringLiteral("Catalog: could not move the catalog from %1 to %2: %3; it is opened where it is")
                     .arg(oldFolder_, newFolder_, failure_));
    return oldFolder_;
}

bool CatalogFolderMove::renameWhole()
{
    // One system call on one file system; an empty folder left at the new
    // place by an earlier run goes first (rmdir removes only an empty one).
    QDir().rmdir(newFolder_);
    // The test keeps a new folder that has something in it out of the rename; such a folder is
    // left to the copy.
    return !QFileInfo::exists(newFolder_) &&
           ::rename(QFile::encodeName(oldFolder_).constData(), QFile::encodeName(newFolder_).constData()) == 0;
}

bool CatalogFolderMove::copyThenRemove()
{
    // The whole tree is listed before anything is made, so a link or special file anywhere in it
    // stops the move with nothing to undo.
    QStringList files;
    QStringList folders;
    QDirIterator it(oldFolder_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isSymLink() || !(entry.isFile() || entry.isDir())) {
            failure_ = QStringLiteral("%1 is no plain file or folder").arg(entry.filePath());
            return false;
        }
        (entry.isDir() ? folders : files) << QDir(oldFolder_).relativeFilePath(entry.filePath());
    }
    if (!QFileInfo::exists(newFolder_)) {
        if (!PrivateFiles::makeFolder(newFolder_)) {
            failure_ = QStringLiteral("%1 could not be made").arg(newFolder_);
            return false;
        }
        madeFolders_ << newFolder_;
    }
    const QDir target(newFolder_);
    for (const QString& folder : folders) {
        const QString path = target.filePath(folder);
        // A folder that was already there is not recorded, so undoCopies does not try to remove
        // it.
        if (QFileInfo::exists(path))
            continue;
        if (!PrivateFiles::makeFolder(path)) {
            failure_ = QStringLiteral("%1 could not be made").arg(path);
            return false;
        }
        madeFolders_ << path;
    }
    for (const QString& file : files)
        if (!copyFile(QDir(oldFolder_).filePath(file), target.filePath(file)))
            return false;
    QStringList synced = madeFolders_;
    // Added separately because madeFolders_ lacks it when it existed before; otherwise it is
    // merely synced twice.
    synced << newFolder_;
    for (const QString& folder : synced)
        if (!syncPath(folder)) {
            failure_ = QStringLiteral("%1 could not be synced").arg(folder);
            return false;
        }
    // Every file is in place and on the disk: only now does the old go.
    for (const QString& file : files)
        if (!QFile::remove(QDir(oldFolder_).filePath(file)))
            LogToConsole(QStringLiteral("Catalog: the copied %1 could not be removed").arg(QDir(oldFolder_).filePath(file)));
    // From here failures are only logged: the new copy is complete, and the next run chooses it
    // even if remnants of the old one stay.
    if (!QDir(oldFolder_).removeRecursively())
        LogToConsole(QStringLiteral("Catalog: the old catalog folder %1 could not be removed").arg(oldFolder_));
    return true;
}

bool CatalogFolderMove::copyFile(const QString& source, const QString& destination)
{
    // exists follows links and reports a dangling one as absent, so links are tested for
    // separately.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink()) {
        failure_ = QStringLiteral("%1 is there already").arg(destination);
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        failure_ = QStringLiteral("%1 could not be read (%2)").arg(source, in.errorString());
        return false;
    }
    // The data is written under a temporary name, so an interrupted copy does not leave a partial
    // file that looks like a catalog.
    const QString temporary = destination + QStringLiteral(".moving");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        failure_ = QStringLiteral("%1 could not be made (%2)").arg(temporary, out.errorString());
        return false;
    }
    // Recorded only once NewOnly has created it, so undoCopies cannot delete a file that someone
    // else left under this name.
    copied_ << temporary;
    char buffer[1 << 16];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        // A short write counts as a failure, as on a full disk.
        if (read < 0 || (read > 0 && out.write(buffer, read) != read)) {
            failure_ = QStringLiteral("%1 could not be copied (%2)")
                           .arg(source, read < 0 ? in.errorString() : out.errorString());
            return false;
        }
        if (read == 0)
            break;
    }
    // flush hands QFile's own buffer to the system first; fsync alone would miss the bytes still
    // held there.
    if (!out.flush() || ::fsync(out.handle()) != 0) {
        failure_ = QStringLiteral("%1 could not be written (%2)").arg(temporary, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    out.close();
    // QFile::rename never replaces an existing file.
    if (!QFile::rename(temporary, destination)) {
        failure_ = QStringLiteral("%1 could not be named %2").arg(temporary, destination);
        return false;
    }
    // The temporary name is gone now, so undoCopies must remove the final one if a later file
    // fails.
    copied_.last() = destination;
    return true;
}

void CatalogFolderMove::undoCopies()
{
    for (const QString& file : copied_)
        QFile::remove(file);
    // Files are already gone and folders go in reverse order of making, children before parents,
    // since rmdir takes only empty ones.
    for (auto it = madeFolders_.crbegin(); it != madeFolders_.crend(); ++it)
        QDir().rmdir(*it);
}
