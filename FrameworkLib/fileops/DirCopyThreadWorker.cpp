#include "DirCopyThreadWorker.h"

#include "FilePathString.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "SharedFolderLinks.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Whether `inner` is `outer` or lies below it.
bool isAtOrBelow(const QString& inner, const QString& outer)
{
    return inner == outer || inner.startsWith(outer + QLatin1Char('/'));
}

// Renames the folder at `source` to `name` in `folder` (a descriptor),
// never onto an entry that has the name.
bool renameInto(const QString& source, int folder, const QString& name)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(name);
    if (::renameat2(AT_FDCWD, from.constData(), folder, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system without the no-replace rename: the name was looked at.
    return errno == EINVAL && ::renameat(AT_FDCWD, from.constData(), folder, to.constData()) == 0;
}

} // namespace

DirCopyThreadWorker::DirCopyThreadWorker(const QString& source, const QString& destination, bool move,
                                         WatcherPtr watcher)
    : FileOp(QStringLiteral("FODirCopyThreadWorker"), new QThread, std::move(watcher))
    , source_(source)
    , destination_(destination)
    , move_(move)
{
}

void DirCopyThreadWorker::execute()
{
    filesHandled_ = 0;
    const QString source = QDir::cleanPath(QFileInfo(source_).absoluteFilePath());
    const QString target = QDir::cleanPath(destination_ + QLatin1Char('/') + QFileInfo(source_).fileName());

    // Another user's link on the way to the source in a shared folder, or at
    // its name, is not followed: the folder it leads to is neither read nor
    // taken.
    // A refused link fails the whole move or copy, told with the place
    // it was found on the way to.
    const auto refuse = [&](const QString& link, const QString& status, const QString& place) {
        const QString why = SharedFolderLinks::refusal(link);
        LogToConsole(QStringLiteral("%1 %2 into %3: %4").arg(move_ ? QStringLiteral("Moving") : QStringLiteral("Copying"),
                                                             source_, destination_, why));
        recordFailure(QFileInfo(source_), target, QFileDevice::PermissionsError);
        emit failed();
        reportStatus(status.arg(QDir::toNativeSeparators(place), why));
    };
    QString refused = SharedFolderLinks::refusedLinkOn(source);
    if (!refused.isEmpty()) {
        refuse(refused, move_ ? tr("Cannot move the folder %1: %2") : tr("Cannot copy the folder %1: %2"), source_);
        return;
    }
    fileCount_ = Util::countFilesRecursively(source_);

    // Another user's link on the way to the destination in a shared folder
    // is not followed: nothing is moved or copied through it. The folder so
    // reached is the one a move renames into.
    const int folder = SharedFolderLinks::openFolder(destination_, false, &refused);
    const auto closeFolder = qScopeGuard([folder] {
        if (folder >= 0)
            ::close(folder);
    });
    if (!refused.isEmpty()) {
        refuse(refused, move_ ? tr("Cannot move the folder into %1: %2") : tr("Cannot copy the folder into %1: %2"),
               destination_);
        return;
    }
    if (!isDirectoryWritable(QDir(destination_))) {
        emit failed();
        reportStatus(tr("Cannot copy the folder. The permissions for %1 won't allow copying")
                         .arg(QFileInfo(destination_).canonicalFilePath()));
        return;
    }
    // A copy into its own subfolder would never end.
    const QString canonicalSource = QFileInfo(source).canonicalFilePath();
    const QString canonicalDestination = QFileInfo(destination_).canonicalFilePath();
    if (!canonicalSource.isEmpty() && isAtOrBelow(canonicalDestination, canonicalSource)) {
        emit failed();
        reportStatus(tr("A folder cannot be copied into itself"));
        return;
    }

    reportStatus(move_ ? tr("Moving...") : tr("Copying..."));
    MediaLock lock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const bool locked = move_ ? lockFolders(lock, toFolderPath(QFileInfo(source).absolutePath()), true, false,
                                            toFolderPath(destination_), true, false)
                              : lockFolders(lock, toFolderPath(destination_), true, false, QString(), false, false);
    if (!locked && isCanceled()) {
        reportCanceled(tr("Cancelled"));
        return;
    }

    bool renamed = false;
    if (move_ && folder >= 0 && !Util::pathExists(target)) {
        muteWatcher();
        suspendWatching(source);
        suspendWatching(target);
        renamed = renameInto(source, folder, QFileInfo(target).fileName());
        if (renamed) {
            scanner_.onFolderRenamed(source, target);
            emit folderMoved(source, target);
            emit progress(1.0);
        }
    }
    if (!renamed) {
        copyRecursively(source, target);
        if (failures_.isEmpty()) {
            if (isCanceled())
                reportCanceled(tr("Cancelled"));
            emit progress(1.0);
        } else {
            emit failed();
            reportStatus(failures_.size() == fileCount_ ? tr("None of your files could be copied")
                                                        : tr("Some of your files couldn't be copied"));
        }
    }
    if (locked)
        lock.tryUnlock();
}

bool DirCopyThreadWorker::copyRecursively(const QString& source, const QString& target)
{
    if (isCanceled())
        return false;
    const QFileInfo sourceInfo(source);
    if (QFileInfo(target).exists() && sourceInfo.canonicalFilePath() == QFileInfo(target).canonicalFilePath()) {
        emit progress(1.0);
        return true;
    }
    muteWatcher();
    if (!sourceInfo.isDir() || sourceInfo.isSymLink())
        return copyFile(sourceInfo, target);

    // Nor is a folder below the source listed once another user's link in a
    // shared folder has come on the way to it.
    QString refused = SharedFolderLinks::refusedLinkOn(source);
    if (!refused.isEmpty()) {
        LogToConsole(QStringLiteral("Copying %1: %2").arg(source, SharedFolderLinks::refusal(refused)));
        recordFailure(sourceInfo, target, QFileDevice::PermissionsError);
        return false;
    }
    suspendWatching(source);
    suspendWatching(target);
    // Another user's link under the folder's name in a shared folder is not
    // copied into.
    const bool existed = QFileInfo(target).isDir();
    if (!SharedFolderLinks::makeFolder(target, &refused)) {
        if (!refused.isEmpty())
            LogToConsole(QStringLiteral("Copying %1: %2").arg(source, SharedFolderLinks::refusal(refused)));
        recordFailure(sourceInfo, target, QFileDevice::PermissionsError);
        resumeWatching(source);
        resumeWatching(target);
        return false;
    }
    if (!existed)
        emit folderAdded(target);
    const QStringList entries = QDir(source).entryList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    bool allCopied = true;
    for (const QString& entry : entries) {
        if (isCanceled()) {
            allCopied = false;
            break;
        }
        const bool copied = copyRecursively(QDir::cleanPath(source + QLatin1Char('/') + entry),
                                            QDir::cleanPath(target + QLatin1Char('/') + entry));
        allCopied = allCopied && copied && !isCanceled();
    }
    if (entries.isEmpty())
        emit folderAdded(target);
    if (allCopied && (!move_ || isCanceled()))
        emit folderAdded(target);
    if (move_ && allCopied && !isCanceled() && trashRetrying(source, false)) {
        QThread::msleep(250);
        scanner_.onFolderDeleted(sourceInfo.absoluteFilePath());
        emit folderMoved(source, target);
    }
    resumeWatching(source);
    resumeWatching(target);
    return allCopied;
}

bool DirCopyThreadWorker::copyFile(const QFileInfo& source, const QString& target)
{
    suspendWatching(target);
    QFile file(source.absoluteFilePath());
    bool copied = false;
    if (Util::pathExists(target)) {
        // Never replaced.
        recordFailure(source, target, QFileDevice::CopyError);
    } else if (source.isSymLink()) {
        copied = QFile::link(source.symLinkTarget(), target);
        if (!copied)
            recordFailure(source, target, QFileDevice::CopyError);
    } else if (!file.copy(target)) {
        recordFailure(source, target, file.error());
    } else if (move_ && !Util::sameFileContent(source.absoluteFilePath(), target)) {
        // The copy does not hold what the source holds: the source stays.
        recordFailure(source, target, QFileDevice::CopyError);
    } else {
        copied = true;
    }
    if (copied) {
        const QFileInfo written(target);
        scanner_.onFileAdded(FilePathString(written.absoluteFilePath()));
        if (move_) {
            suspendWatching(source.absoluteFilePath());
            if (trashRetrying(source.absoluteFilePath(), true)) {
                scanner_.onFileDeleted(FilePathString(source.absoluteFilePath()));
            } else {
                // Copied, but the source stays (and so does its folder).
                recordFailure(source, target, QFileDevice::RemoveError);
                copied = false;
            }
            resumeWatching(source.absoluteFilePath());
        }
        ++filesHandled_;
        if (fileCount_ > 0)
            emit progress(qMin(1.0, double(filesHandled_) / double(fileCount_)));
    } else {
        ++filesHandled_;
    }
    resumeWatching(target);
    return copied;
}

void DirCopyThreadWorker::recordFailure(const QFileInfo& source, const QString& target, QFileDevice::FileError error)
{
    BatchCopyErrorInfo info;
    info.source = source;
    info.destination = QFileInfo(target);
    info.error = error;
    failures_.append(info);
    emit problem(info);
}
