// What the reconciler does with the end of each media-file scan, the initial
// overdrive, and the folder watcher it keeps for sidecar moves.
#include "FileReconcilerThread.h"

#include "BFXmpPathInfo.h"
#include "FileScannerThread.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "MediaFileScannerQueue.h"
#include "MediaFileScannerThread.h"
#include "MediaItemsPool.h"
#include "PathEvidence.h"

#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <algorithm>

void FileReconcilerThread::connectMediaFileScanQueue()
{
    MediaFileScannerQueue* queue = mediaFileScanQueue_;
    const auto direct = Qt::DirectConnection;
    const auto queued = Qt::QueuedConnection;
    connect(queue, &MediaFileScannerQueue::mediaItemFill, this, &FileReconcilerThread::onMediaItemFill, direct);
    connect(queue, &MediaFileScannerQueue::mediaItemChanged, this, &FileReconcilerThread::onMediaItemChanged, direct);
    connect(queue, &MediaFileScannerQueue::mediaFileMissing, this, &FileReconcilerThread::onMediaFileMissing, direct);
    connect(queue, &MediaFileScannerQueue::mediaFileLocked, this, &FileReconcilerThread::onMediaFileLocked, direct);
    connect(queue, &MediaFileScannerQueue::mediaFileNotInQueue, this, &FileReconcilerThread::onMediaFileNotInQueue,
            direct);
    connect(queue, &MediaFileScannerQueue::mediaFileScanFinished, this,
            &FileReconcilerThread::onMediaFileScanFinished, direct);
    connect(queue, &MediaFileScannerQueue::ondemandScanFinished, this, &FileReconcilerThread::ondemandScanFinished,
            queued);
    connect(queue, &MediaFileScannerQueue::scanMediaFile, mediaFileScanner_,
            qOverload<MediaFile, QUuid>(&MediaFileScannerThread::scan), queued);
    connect(mediaFileScanner_, &MediaFileScannerThread::scanned, queue, &MediaFileScannerQueue::onMediaFileScanned,
            queued);
    connect(mediaFileScanner_, &MediaFileScannerThread::scanFailed, queue,
            &MediaFileScannerQueue::onMediaFileScanFailed, queued);
    // Files the user waits for go ahead of the rest, in a lane of their own.
    connect(queue, &MediaFileScannerQueue::scanMediaFileFirst, mediaFileScanner_,
            &MediaFileScannerThread::scanFirst, direct);
    connect(mediaFileScanner_, &MediaFileScannerThread::scannedFirst, queue,
            [queue](MediaFile mf, VirtualMediaItem vmi) { queue->answerFirst(mf, vmi, -1); }, direct);
    connect(mediaFileScanner_, &MediaFileScannerThread::scanFailedFirst, queue,
            [queue](MediaFile mf, int reason) { queue->answerFirst(mf, VirtualMediaItem(), reason); }, direct);
}

void FileReconcilerThread::onMediaItemFill(MediaFile mf, VirtualMediaItem vmi)
{
    lockedRetries_.remove(mf.path());
    const auto shared = poolPrivate();
    // A successful scan read the file: its items now hold the file's values.
    for (const MediaItemPtr& item : vmi.items())
        item->setFilled(true);
    const MediaFile& scanned = vmi.item()->mediaFile();
    if (!shared || !shared->fillMediaItem(vmi)) {
        LogToConsole(QStringLiteral("FileReconcilerThread::onMediaItemFill: the pool did not take the scan of %1")
                         .arg(mf.path().toString()));
    } else if (shared->isMediaFileDeleted(scanned)) {
        // The file came back with the content it had when it went: its
        // catalog entry comes back, with its data unless the file has a
        // sidecar to read them from.
        shared->restoreMediaItem(vmi, !BFXmpPathInfo(scanned.path()).IsFromAnyXmp());
    } else {
        // The reconcile step matches the file against other files of its
        // content: one that is gone may be where it was moved from. A known
        // content with no deleted entry here is matched there too, rather
        // than restored: the entry it knows is another file's.
        enqueueRequest(MediaItemReconcileRequest(ReconcileRequest::CauseScan, vmi));
    }
    if (overdriveTimer_ && overdriveTimer_->isActive())
        overdriveTimer_->start();
    emit fillFinished(mf, vmi);
}

void FileReconcilerThread::onMediaItemChanged(MediaFile mf, VirtualMediaItem vmi, bool mediaFileChanged)
{
    lockedRetries_.remove(mf.path());
    enqueueRequest(MediaItemReconcileRequest::changed(mediaFileChanged
                                                          ? MediaItemReconcileRequest::ChangeWithMediaFile
                                                          : MediaItemReconcileRequest::ChangeWithoutMediaFile,
                                                      vmi));
}

void FileReconcilerThread::onMediaFileMissing(MediaFileScanRequest req)
{
    const FilePathString& path = req.mediaFile.path();
    if (path.fileName().isEmpty())
        return;
    lockedRetries_.remove(path);
    // The scanner could not read it; its item goes only when the file is
    // known to be gone, not when it merely could not be seen.
    if (!PathEvidence::fileIsGone(path.toString())) {
        LogToConsole(QStringLiteral("FileReconcilerThread::onMediaFileMissing: %1 could not be read but is not known "
                                    "to be gone; its item is kept")
                         .arg(path.toString()));
        return;
    }
    enqueueRequest(FileReconcileRequest::removed(path.folder(), path.fileName()));
}

void FileReconcilerThread::onMediaFileLocked(MediaFileScanRequest req)
{
    const FilePathString& path = req.mediaFile.path();
    if (path.fileName().isEmpty())
        return;
    // Tried again after a growing wait, a limited number of times, rather
    // than at once and for ever.
    const int tries = ++lockedRetries_[path];
    if (tries > kLockedRetryLimit) {
        lockedRetries_.remove(path);
        LogToConsole(QStringLiteral("FileReconcilerThread::onMediaFileLocked: %1 stayed locked; not scanned")
                         .arg(path.toString()));
        return;
    }
    req.testTime = QDateTime::currentDateTimeUtc();
    req.recordedSize = QFileInfo(path.toString()).size();
    req.delayMs = std::min(kLockedLongestWaitMs, kLockedFirstWaitMs << (tries - 1));
    enqueueScan(req);
}

void FileReconcilerThread::onMediaFileNotInQueue(MediaFile mf)
{
    if (pathLocker_.isLocked(mf.path().folder(), false))
        return;
    LogToConsole(QStringLiteral("FileReconcilerThread::onMediaItemScanned: Media File can't be found in scanning "
                                "queue and path is not locked %1.")
                     .arg(mf.path().toString()));
}

void FileReconcilerThread::onMediaFileScanFinished(MediaFile mf, bool success)
{
    Q_UNUSED(mf)
    Q_UNUSED(success)
    takeHotListings();
    // At full speed the next file goes at once rather than at the next tick;
    // slower levels keep their pace.
    if (hasScanWork() && (atFullSpeed() || hasHotScanWork()))
        dispatchNextScan();
    wakeCycle();
}

void FileReconcilerThread::setInitialOverdrive(bool on)
{
    if (on == initialOverdrive_)
        return;
    initialOverdrive_ = on;
    QSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("initialOverdrive"), on);
    if (on) {
        overdriveTimer_ = new QTimer(this);
        overdriveTimer_->setSingleShot(true);
        overdriveTimer_->setInterval(kOverdriveMs);
        connect(overdriveTimer_, &QTimer::timeout, this, [this] { setInitialOverdrive(false); });
        overdriveTimer_->start();
    } else if (overdriveTimer_) {
        overdriveTimer_->stop();
        overdriveTimer_->deleteLater();
        overdriveTimer_ = nullptr;
    }
    emit initialOverdriveChanged(on);
}

void FileReconcilerThread::internalSetFSWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> fsWatcher)
{
    fsWatcher_ = std::move(fsWatcher);
}

void FileReconcilerThread::setFSWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher)
{
    QMetaObject::invokeMethod(this, "internalSetFSWatcher", Qt::QueuedConnection,
                              Q_ARG(std::shared_ptr<Brackenfold::FileSystemWatcher>, watcher));
}
