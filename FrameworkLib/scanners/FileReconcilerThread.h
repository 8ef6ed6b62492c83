#pragma once

#include "DualFolderLockData.h"
#include "FileReconcileRequest.h"
#include "FileScanRequest.h"
#include "FolderReconcileRequest.h"
#include "FolderString.h"
#include "LockReconcileRequest.h"
#include "Lockable.h"
#include "MediaFile.h"
#include "MediaFileScanRequest.h"
#include "MediaFilesPoolPrivate.h"
#include "MediaItemReconcileRequest.h"
#include "MediaList.h"
#include "PrioritizeScanningHint.h"
#include "ReconcileRequestPathLocker.h"
#include "SameHashIndex.h"
#include "ScannerThread.h"
#include "SidecarReconcileRequest.h"
#include "VirtualMediaItem.h"
#include "VirtualPath.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QUuid>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class AbstractMediaItemsPoolPrivate;
class FileScannerThread;
class MediaFileScannerQueue;
class MediaFileScannerThread;
class MediaItemsPool;
class QTimer;

namespace Brackenfold {
class FileSystemWatcher;
}

// Keeps the catalog in step with the disk. Every change somebody notices
// arrives as a ReconcileRequest through enqueueRequest (any thread). On its
// own thread the reconciler waits until the catalog data a request needs is
// loaded into its pool client ("Reconciler_Pool"), then reconciles it: the
// changes go to the shared media items pool, files whose content must be
// read are scanned one at a time by the media-file scanner. Folder scans
// wait in a map by folder, one per folder; everything else in a queue that
// is served in order (priority -100 in front).
//
// Catalog items are deleted only on positive evidence that their file is
// gone: a folder listing that failed or was cut short deletes nothing, and a
// file reported gone is looked for once more first. Paths compare exactly,
// as the file system names them; prefix tests compare whole path elements.
// A request that cannot be served (its answers never come, its folder cannot
// be loaded) is tried again a few times and then given up with a log line,
// its watchers told it was cancelled.
class FileReconcilerThread : public ScannerThread, public Lockable<DualFolderLockData>
{
    Q_OBJECT

public:
    // How long a request may wait for its answers before it is taken back.
    static constexpr int kPopulateTimeoutMs = 60000;
    // How often a request that could not be served is tried again, the n-th
    // time n steps after it failed.
    static constexpr int kMaxRetries = 3;
    static constexpr int kRetryStepMs = 500;
    // How often requests waiting for the catalog look whether it is there.
    static constexpr int kCatalogWaitStepMs = 100;
    // How often scans that cannot go yet (their file is being read, still
    // changes or is locked) are looked at while they are all that is left.
    static constexpr int kBlockedScanStepMs = 50;
    // How long a blocking lock call from another thread waits.
    static constexpr int kBlockingCallTimeoutMs = 30000;
    // The initial overdrive ends this long after the last fill.
    static constexpr int kOverdriveMs = 60000;
    // A file found locked is tried again after a wait that doubles each
    // time, up to the limit, and at most this many times.
    static constexpr int kLockedRetryLimit = 8;
    static constexpr qint64 kLockedFirstWaitMs = 1000;
    static constexpr qint64 kLockedLongestWaitMs = 60000;
    // At full speed (the fastest level or the initial overdrive) this many
    // files wait at the media-file scanner, so that it never waits for the
    // reconciler between two files, even while a busy machine keeps the
    // reconciler from running for a while (at a load of 30-60 on 15 cores,
    // 64 left the readers idle between hand-offs); slower levels send one
    // file at a time.
    static constexpr int kScansInFlightAtFullSpeed = 256;
    // A file the user waits for goes to the scanner even when the rest fill
    // its queue, this many beyond them, and is read before the files queued
    // there and not yet being read.
    static constexpr int kHotScansAboveTheLimit = 64;

    explicit FileReconcilerThread(const QString& appVersion);
    // With the reader the media-file scanner reads files with.
    FileReconcilerThread(const QString& appVersion, std::function<bool(VirtualMediaItem&)> metadataReader);
    ~FileReconcilerThread() override;

    QStringList statusLines() const override;

    // The entry of every request; any thread. Null, invalid and late
    // requests are dropped.
    void enqueueRequest(ReconcileRequest req);
    void updateBackgroundThrottle();
    int backgroundThrottle() const { return backgroundThrottle_; }
    void requestHotScanning(const MediaList& mis, PrioritizeScanningHint hint);
    void startInitialOverdrive();
    void stopInitialOverdrive();
    bool initialOverdrive() const { return initialOverdrive_; }
    // From other threads: the lock is taken (or refused) on the reconciler's
    // thread and the result waited for, at most kBlockingCallTimeoutMs.
    bool callBlockingReconcileLock(const FolderString& src, const FolderString& dst, bool recursive, bool canScan);
    bool callBlockingReconcileUnlock();
    void postCancelAllRequestsForPath(const FolderString& path);
    void setFSWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher);

    // The interval between passes of a background speed level, and its name
    // in the status lines.
    static int intervalForLevel(int level);
    static QString nameForLevel(int level);
    // A setting value brought to one of the five levels.
    static int quantiseLevel(int value);

    // Diagnostics for tests and the activity report (reconciler's thread
    // or when it is stopped).
    int pendingFolderCount() const;
    int queuedRequestCount() const;
    int pendingScanCount() const;
    int hotScanCount() const;
    int onDemandScanCount() const { return onDemandScans_.size(); }
    // The media-file scanner, for tests that look at it on its own thread.
    MediaFileScannerThread* mediaFileScanner() const { return mediaFileScanner_; }

signals:
    void reconciled(ReconcileRequest req);
    void mediaItemNeedsScanning(MediaItemPtr mi);
    void folderNeedsScanning(FolderString folder);
    void lockedPathChanged(FolderString src, FolderString dst, bool recursive, bool canScanDest);
    void ondemandScanFinished(MediaFile mf, VirtualMediaItem vmi, bool success);
    void backgroundThrottleChanged();
    void initialOverdriveChanged(bool initialOverdrive);
    void fillFinished(MediaFile mf, VirtualMediaItem vmi);
    // A request given up after its retries; its watchers heard it cancelled.
    void requestFailed(ReconcileRequest req);

public slots:
    void scanOnDemand(FilePathString filePath);
    void delayScanOnDemand(FilePathString filePath);

protected slots:
    void initialize() override;
    void cleanup() override;

protected:
    bool event(QEvent* event) override;
    void beforeExtract() override;
    void afterExtract() override;
    void extract() override;
    void lock(const LockTicketPtr<DualFolderLockData>& ticket) override;
    void unlock(const LockTicketPtr<DualFolderLockData>& ticket) override;

private slots:
    void onMoreMediaItems(VirtualPath vp, MediaList mis, bool more);
    void onMediaFoldersRetrieved(QString folder, QStringList folders);
    void onMediaFoldersLoadFailed(QString folder);
    void onFolderScanned(FileScanRequest scanReq);
    void onMediaFilesLoadFinished(QUuid hash, MediaFileList mfs);
    void onFolderLoadFailed(const QString& folder);
    void onBackgroundThrottleChanged();
    void setHotScanning(MediaList mis, int hint);
    void setInitialOverdrive(bool initialOverdrive);
    bool blockingReconcileLock(FolderString src, FolderString dst, bool recursive, bool canScan);
    bool blockingReconcileUnlock();
    void cancelAllRequestsForPath(FolderString path, FolderStringList excluded);
    void internalSetFSWatcher(std::shared_ptr<Brackenfold::FileSystemWatcher> fsWatcher);
    void internalScan(MediaList mis);
    void internalScanOnDemand(FilePathString filePath);
    void internalDelayScanOnDemand(FilePathString filePath);
    void onMediaItemFill(MediaFile mf, VirtualMediaItem vmi);
    void onMediaItemChanged(MediaFile mf, VirtualMediaItem vmi, bool mediaFileChanged);
    void onMediaFileMissing(MediaFileScanRequest req);
    void onMediaFileLocked(MediaFileScanRequest req);
    void onMediaFileNotInQueue(MediaFile mf);
    void onMediaFileScanFinished(MediaFile mf, bool success);

private:
    using PendingScans = QMap<FolderString, QMap<QString, MediaFileScanRequest>>;

    // The pool private behind the client; null (with a log line) when the
    // process has no pool.
    std::shared_ptr<AbstractMediaItemsPoolPrivate> poolPrivate() const;
    bool stopping() const;
    void wakeCycle();
    void writeStatus(const QString& head, int folders, int requests);
    bool liesUnderHotPath(const ReconcileRequest& req, const FolderString& hot) const;
    // A folder scan at or under the hot path waits.
    bool hotFolderWaits() const;
    // The first of them can go at the next turn: its data are in, or it
    // can start asking for them (no lock and no retry holds it).
    bool hotFolderCanGo() const;
    void receiveListing(const FileScanRequest& listing);
    void takeHotListings();
    void reconcileWaitingHotFolder();

    // Populating; only once the catalog's pool exists.
    bool poolExists();
    ReconcileRequest populateAndExtract();
    ReconcileRequest extractScanning();
    void populate(ReconcileRequest req);
    bool isBlockedBy(const ReconcileRequestPathLocker& locker, const ReconcileRequest& req) const;
    bool populateTimedOut(const ReconcileRequest& req) const;
    void forgetWaits(const ReconcileRequest& req);
    // Takes a request back to be tried again later; after kMaxRetries it is
    // given up. True when it will be tried again.
    bool retryLater(ReconcileRequest req, const QString& why);
    bool waitsToBeTriedAgain(const ReconcileRequest& req) const;

    // Reconciling. A request keeps its tries from one pass to the next until
    // it goes through or is given up.
    void reconcileRequest(ReconcileRequest req);
    void reconcileTarget(ReconcileRequest req);
    void reconcileFolder(FolderReconcileRequest req);
    void reconcileFile(const ReconcileRequest& req);
    void reconcileSidecar(const ReconcileRequest& req);
    void reconcileMediaItem(const ReconcileRequest& req);
    bool reconcileLock(const ReconcileRequest& req);
    void reconcileScannedFolder(FolderReconcileRequest req);
    void resolveSameHashFiles(const VirtualMediaItem& item, const MediaFilesByPath& sameHash);
    void carrySidecar(const FilePathString& from, const FilePathString& to);
    void moveSidecar(const QString& source, const QString& destination);
    // The pool's record of a file: empty when the pool has none; *notLoaded
    // set when its folder is not in memory.
    MediaFile lookUp(const QString& folder, const QString& fileName, bool* notLoaded) const;
    // Whether the pool holds the file's content hash at the file's path.
    bool folderHoldsHash(const MediaFile& file) const;
    bool takeLock(const LockReconcileRequest& req);
    void releaseLock(const LockReconcileRequest& req);
    void announceLocks();

    // Locks and cancelling.
    void cancelRequestsUnderLock(const FolderString& path, bool recursive);
    void cancelPendingFolders(const FolderString& path, const FolderStringList& excluded);
    void cancelPendingScans(const FolderString& path, const FolderStringList& excluded);

    // Scan scheduling.
    void enqueueScan(MediaFileScanRequest req);
    void enqueueItemScans(const MediaList& mis, int resolution);
    void enqueueFileScan(const MediaFile& file, int resolution, bool trackSize);
    void addNewFiles(const QString& folder, const MediaFileList& files);
    void scheduleUnscannedFiles(const MediaFileList& files);
    void fileIntoPending(const MediaFileScanRequest& req);
    MediaFileScanRequest takePendingScan(const FilePathString& path);
    void dropScan(const FilePathString& path);
    bool isFileStillChanging(MediaFileScanRequest& req) const;
    bool isScanAllowed(MediaFileScanRequest& req) const;
    // The next scan the user waits for (on demand, hot items, the hot
    // folder's files), else the next of the rest.
    MediaFileScanRequest takeNextHotScan();
    MediaFileScanRequest takeNextBackgroundScan();
    MediaFileScanRequest takeAllowedFrom(PendingScans::iterator folder);
    bool hasScanWork() const;
    bool hasHotScanWork() const;
    bool atFullSpeed() const;
    int scansInFlightLimit() const;
    int hotScansInFlightLimit() const;
    bool dispatchNextScan();
    bool hasPendingScansUnderHotPath() const;
    void connectMediaFileScanQueue();
    void takeBackUnansweredScans();
    bool hasHotScan(const FilePathString& path) const;
    void tellScanner(QObject* scanner, const FolderString& src, const FolderString& dst, bool recursive,
                     bool canScan);

    QString appVersion_;
    MediaFileScannerThread* mediaFileScanner_ = nullptr;
    FileScannerThread* fileScanner_ = nullptr;
    MediaItemsPool* pool_ = nullptr;

    mutable QMutex queueMutex_;
    QList<ReconcileRequest> requestQueue_;
    mutable QMutex pendingFoldersMutex_;
    QMap<FolderString, ReconcileRequest> pendingFolders_;

    ReconcileRequestPathLocker scanLocker_;
    ReconcileRequestPathLocker pathLocker_;
    QList<MediaFileScanRequest> onDemandScans_;
    PendingScans pendingScans_;
    QVector<MediaFileScanRequest> hotScans_;
    QHash<FolderString, ReconcileRequest> pathWaiters_;
    QHash<FolderString, ReconcileRequest> catalogFolderWaiters_;
    QHash<QUuid, QVector<ReconcileRequest>> mediaFileWaiters_;
    QHash<ReconcileRequest, QElapsedTimer> populateStarted_;
    QHash<ReconcileRequest, int> retries_;
    QHash<ReconcileRequest, QDeadlineTimer> retryNotBefore_;
    QHash<FilePathString, int> lockedRetries_;
    // The lock requests made for MediaLock's tickets, so that releasing one
    // ticket frees only its own folders.
    std::unordered_map<LockTicket<DualFolderLockData>*, LockReconcileRequest> ticketLocks_;
    // Locks taken by lock requests and blocking calls, newest last; an
    // unlock request releases the newest.
    QList<LockReconcileRequest> heldLocks_;
    std::shared_ptr<Brackenfold::FileSystemWatcher> fsWatcher_;
    MediaFileScannerQueue* mediaFileScanQueue_ = nullptr;
    // What the same-hash matching saw of the disk, on this thread only.
    SameHashIndex sameHash_;
    // Listings of the hot folder, not yet taken on the reconciler's thread.
    QMutex hotListingsMutex_;
    std::vector<FileScanRequest> hotListings_;
    int backgroundThrottle_ = 500;
    bool initialOverdrive_ = false;
    // The cycle waits out a step only for work that the answers it waits
    // for wake (see wakeCycle); one wake on its way at a time.
    std::atomic<bool> waitsOutAStep_{false};
    std::atomic<bool> wakePosted_{false};
    QTimer* overdriveTimer_ = nullptr;
};
