/*
 * Renames a folder in place under the media lock: execute() checks the new name and the parent
 * folder, renames, and then tells the scanner and the listeners. Without the lock it returns with
 * nothing renamed. Both paths go unwatched during the rename and are watched again whether it
 * succeeds or fails.
 */
#include "DirRenameThreadWorker.h"

#include "FilePathString.h"
#include "MediaLock.h"
#include "Scanner.h"
#include "SharedFolderLinks.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

// The new path is built from the parent of the old one: "/photos/2023" with the name "Trip" gives
// "/photos/Trip".
DirRenameThreadWorker::DirRenameThreadWorker(const QString& oldPath, const QString& newName, bool renderJobsCancelled,
                                             WatcherPtr watcher)
    : FileOp(QStringLiteral("FODirRenameThreadWorker"), new QThread, std::move(watcher))
    , oldPath_(oldPath)
    , newPath_(QDir::cleanPath(QFileInfo(oldPath).absolutePath() + QLatin1Char('/') + newName))
    , renderJobsCancelled_(renderJobsCancelled)
{
}

void DirRenameThreadWorker::execute()
{
    reportStatus(renderJobsCancelled_ ? tr("Cancelling render jobs...") : tr("Renaming..."));
    MediaLock lock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const bool locked = lockFolders(lock, toFolderPath(oldPath_), true, false, QString(), false, false);
    if (renderJobsCancelled_)
        reportStatus(tr("Renaming..."));
    if (!locked)
        return;
    suspendWatching(oldPath_);
    suspendWatching(newPath_);
    // rename(2) would replace an empty folder of the new name.
    const QFileInfo target(newPath_);
    // exists() follows a link and is false for one whose target is gone, so links are tested
    // separately.
    const bool free = !(target.exists() || target.isSymLink());
    // Never through another user's link in a folder others may write in.
    const QString refused = SharedFolderLinks::refusedLinkOn(QFileInfo(oldPath_).absolutePath());
    if (!refused.isEmpty()) {
        emit failed();
        reportStatus(tr("Rename failed: %1.").arg(SharedFolderLinks::refusal(refused)));
    } else if (free && QDir().rename(oldPath_, newPath_)) {
        Scanner().onFolderRenamed(oldPath_, newPath_);
        emit folderMoved(oldPath_, newPath_);
        emit progress(1.0);
    } else {
        emit failed();
        reportStatus(tr("Rename failed. That folder may be in use."));
    }
    resumeWatching(oldPath_);
    resumeWatching(newPath_);
    lock.tryUnlock();
}
