/*
 * Runs the deletion in two tries: execute() locks the folder, stops watching it and moves it to
 * the trash in one step, and only if that fails hands it to trashRecursively(), which works depth
 * first. Either way the scanner or the listeners hear of what went. The outcome is read from
 * failures_ after the lock is released.
 */
#include "DirDeleteThreadWorker.h"

#include "FilePathString.h"
#include "MediaLock.h"
#include "PlatformHelpers.h"
#include "Scanner.h"
#include "Util.h"

#include <QDir>
#include <QThread>

DirDeleteThreadWorker::DirDeleteThreadWorker(const QString& path, bool renderJobsCancelled, WatcherPtr watcher)
    : FileOp(QStringLiteral("FODirDeleteThreadWorker"), new QThread, std::move(watcher))
    , path_(path)
    , renderJobsCancelled_(renderJobsCancelled)
{
}

void DirDeleteThreadWorker::execute()
{
    const QString trash = tr("Trash");
    reportStatus(renderJobsCancelled_ ? tr("Cancelling render jobs...") : tr("Moving to %1").arg(trash));
    MediaLock lock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    const bool locked = lockFolders(lock, toFolderPath(path_), true, false, QString(), false, false);
    // A refused lock ends the work only together with a cancel. Without one the deletion goes on
    // unlocked, and locked later tells whether there is a lock to release.
    if (!locked && isCanceled()) {
        reportCanceled(tr("Cancelled"));
        return;
    }
    if (renderJobsCancelled_)
        reportStatus(tr("Moving to %1").arg(trash));

    // The trash's events of the folder are the program's own.
    suspendWatching(path_);
    if (moveToTrash(QFileInfo(path_))) {
        scanner_.onFolderDeleted(path_);
        emit folderDeleted(path_);
    } else {
        // Counted for the fallback only, as the divisor of the progress: 3 of 12 files handled
        // gives 0.25.
        fileCount_ = Util::countFilesRecursively(path_);
        trashRecursively(path_);
    }
    if (locked)
        lock.tryUnlock();

    // A cancel is tested first, so that a cancelled run is not reported as a failed one.
    if (isCanceled())
        reportCanceled(tr("Cancelled"));
    else if (failures_ == 0)
        emit progress(1.0);
    else {
        reportStatus(tr("Some items could not be deleted"));
        emit failed();
    }
}

void DirDeleteThreadWorker::trashRecursively(const QString& path)
{
    if (isCanceled())
        return;
    muteWatcher();
    suspendWatching(path);
    const QFileInfo info(path);
    // A link is trashed as itself; what it points to is left alone.
    if (info.isDir() && !info.isSymLink()) {
        const QStringList entries = QDir(path).entryList(
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& entry : entries) {
            if (isCanceled())
                return;
            trashRecursively(QDir::cleanPath(path + QLatin1Char('/') + entry));
        }
        if (isCanceled())
            return;
        // The folder's turn comes after its entries. One that stays counts beside its stuck files,
        // which is harmless as failures_ is only compared with zero.
        if (!trashRetrying(path, false)) {
            if (isCanceled())
                return;
            ++failures_;
            return;
        }
        emit folderDeleted(path);
        return;
    }
    if (info.exists() || info.isSymLink()) {
        muteWatcher();
        const bool trashed = moveToTrash(info);
        ++filesHandled_;
        if (trashed) {
            if (fileCount_ != 0)
                emit progress(qMin(1.0, double(filesHandled_) / double(fileCount_)));
            scanner_.onFileDeleted(FilePathString(info.absoluteFilePath()));
        } else {
            ++failures_;
        }
        return;
    }
    ++failures_;
}
