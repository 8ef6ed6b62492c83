#include "DeleteListThreadWorker.h"

#include "BFXmpPathInfo.h"
#include "FilePathString.h"
#include "MediaLock.h"
#include "PathLock.h"
#include "PlatformHelpers.h"
#include "SidecarHold.h"

#include <QThread>

#include <memory>

DeleteListThreadWorker::DeleteListThreadWorker(const QFileInfoList& files, bool renderJobsCancelled,
                                               WatcherPtr watcher)
    : FileOp(QStringLiteral("FODeleteListThreadWorker"), new QThread, std::move(watcher))
    , files_(files)
    , renderJobsCancelled_(renderJobsCancelled)
{
}

void DeleteListThreadWorker::execute()
{
    reportStatus(renderJobsCancelled_ ? tr("Cancelling render jobs...") : tr("Deleting..."));
    std::unique_ptr<MediaLock> folderLock;
    QString lockedFolder;
    bool anyFailed = false;
    const int count = files_.size();
    for (int i = 0; i < count && !isCanceled(); ++i) {
        const QFileInfo& file = files_.at(i);
        const QString folder = file.absolutePath();
        if (!folderLock || folder != lockedFolder) {
            if (folderLock && folderLock->state() == MediaLock::Locked)
                folderLock->tryUnlock();
            folderLock = std::make_unique<MediaLock>(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
            lockFolders(*folderLock, toFolderPath(folder), false, false, QString(), false, false);
            lockedFolder = folder;
        }
        PathLock pathLock(file.absoluteFilePath());
        if (!lockPath(pathLock))
            break;
        if (renderJobsCancelled_) {
            renderJobsCancelled_ = false;
            reportStatus(tr("Deleting..."));
        }
        // No sidecar of the photo may appear (or come back) while it goes;
        // one written before goes with it.
        const FilePathString mediaPath(file.absoluteFilePath());
        SidecarHold::hold(mediaPath);
        suspendWatching(file.absoluteFilePath());
        // Where the system has no Trash for the file, deleting removes it.
        if (moveToTrashOrRemove(file)) {
            trashSidecarsOf(file);
            scanner_.onFileDeleted(mediaPath);
            emit deleted(file.absoluteFilePath());
        } else {
            anyFailed = true;
        }
        resumeWatching(file.absoluteFilePath());
        SidecarHold::release(mediaPath);
        emit progress(double(i) / double(count));
    }
    if (folderLock && folderLock->state() == MediaLock::Locked)
        folderLock->tryUnlock();

    if (anyFailed) {
        emit failed();
        reportStatus(tr("Some files could not be deleted"));
        return;
    }
    if (isCanceled())
        reportCanceled(tr("Cancelled"));
    emit progress(1.0);
}

void DeleteListThreadWorker::trashSidecarsOf(const QFileInfo& file)
{
    // Every sidecar that belongs to the file alone: the program's own of
    // each version and the one named after the file. Migration and
    // base-name sidecars may be shared with other files.
    QStringList sidecars;
    BFXmpPathInfo::forEachXmpPath(FilePathString(file.absoluteFilePath()), &BFXmpPathInfo::isProductKind,
                                  [&sidecars](const FilePathString& candidate, BFXmpPathInfo::BFXmpVersion version) {
                                      if (BFXmpPathInfo::isProductKind(version)
                                          && QFileInfo(candidate.toString()).isFile())
                                          sidecars << candidate.toString();
                                      return true;
                                  });
    for (const QString& path : qAsConst(sidecars)) {
        PathLock lock(path);
        if (!lockPath(lock))
            return;
        suspendWatching(path);
        // The sidecar goes the way its file went; one that stays is found
        // again with the image should that come back.
        moveToTrashOrRemove(QFileInfo(path));
        resumeWatching(path);
    }
}
