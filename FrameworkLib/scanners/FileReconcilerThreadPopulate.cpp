// Populating: getting the catalog data a request is compared against into
// the pool before it is reconciled, and taking ready requests out of the two
// queues.
#include "FileReconcilerThread.h"

#include "LogToConsole.h"
#include "MediaItemsPool.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>

// Takes requests from idle to populated and hands them out, one per call, from requestQueue_ and
// pendingFolders_. A request is first registered in scanLocker_, then populate asks for what is
// missing and notes the request in the waiter tables. The handlers further down find it again by
// folder or hash, record the answer and wake the cycle once its state is populated; the next
// extraction then releases the registration and returns it. Failed loads and timeouts go through
// retryLater, which resets the request for another try or gives it up.
bool FileReconcilerThread::isBlockedBy(const ReconcileRequestPathLocker& locker, const ReconcileRequest& req) const
{
    const bool recursive = req.recursive();
    const QString second = req.additionalPath();
    return locker.isLocked(req.path(), recursive) || (!second.isEmpty() && locker.isLocked(second, recursive));
}

void FileReconcilerThread::populate(ReconcileRequest req)
{
    if (req.state() != ReconcileRequest::StateIdle)
        return;
    // Started anew with each attempt, so the time limit covers one attempt and not the sum of
    // them.
    populateStarted_[req].start();
    // The result is a set of bits for what is still to come, and several may be set at once. A
    // scan has no waiter table: onFolderScanned finds its request through scanLocker_, so the
    // request must be registered before this call.
    const int missing = req.populate(pool_);
    if (missing & ReconcileRequest::PopulateScan)
        emit folderNeedsScanning(FolderString(req.path()));
    if (missing & ReconcileRequest::PopulatePaths) {
        for (const QString& path : req.pendingPaths()) {
            // One waiter per folder: an entry already there is not replaced.
            if (!pathWaiters_.contains(FolderString(path)))
                pathWaiters_.insert(FolderString(path), req);
        }
    }
    if ((missing & ReconcileRequest::PopulateCatalogFolders) && !catalogFolderWaiters_.contains(req.path()))
        catalogFolderWaiters_.insert(FolderString(req.path()), req);
    // Every request waiting for a hash is answered by the one load.
    if (missing & ReconcileRequest::PopulateMediaFiles) {
        QVector<ReconcileRequest>& waiting = mediaFileWaiters_[req.mediaFileHash()];
        if (!waiting.contains(req))
            waiting.append(req);
    }
}

// A request without a started timer never times out; isValid() is asked first because elapsed()
// means nothing on a timer that was not started.
bool FileReconcilerThread::populateTimedOut(const ReconcileRequest& req) const
{
    auto it = populateStarted_.constFind(req);
    return it != populateStarted_.constEnd() && it.value().isValid() && it.value().elapsed() > kPopulateTimeoutMs;
}

// Searches by value, since one request can stand under several keys: with two pending paths it has
// two entries in pathWaiters_. The retry count and the retry delay are left alone.
void FileReconcilerThread::forgetWaits(const ReconcileRequest& req)
{
    for (auto* table : {&pathWaiters_, &catalogFolderWaiters_}) {
        for (auto it = table->begin(); it != table->end();) {
            if (it.value() == req)
                it = table->erase(it);
            else
                ++it;
        }
    }
    for (auto it = mediaFileWaiters_.begin(); it != mediaFileWaiters_.end();) {
        it.value().removeAll(req);
        if (it.value().isEmpty())
            it = mediaFileWaiters_.erase(it);
        else
            ++it;
    }
    populateStarted_.remove(req);
}

bool FileReconcilerThread::waitsToBeTriedAgain(const ReconcileRequest& req) const
{
    auto it = retryNotBefore_.constFind(req);
    return it != retryNotBefore_.constEnd() && !it.value().hasExpired();
}

// Returns false when the request is given up, which happens on failure number kMaxRetries + 1; it
// is then marked canceled, and the caller may have to take it out of its queue. Until then the
// wait grows with each failure: the third one waits three times kRetryStepMs. Waits and
// registration go first, so that the new attempt does not meet its own leftovers.
bool FileReconcilerThread::retryLater(ReconcileRequest req, const QString& why)
{
    forgetWaits(req);
    scanLocker_.unlock(req);
    req.resetPopulate();
    const int tries = ++retries_[req];
    if (tries > kMaxRetries) {
        retries_.remove(req);
        retryNotBefore_.remove(req);
        LogToConsole(QStringLiteral("FileReconcilerThread: gave up a request for %1 after %2 tries: %3")
                         .arg(req.path())
                         .arg(tries)
                         .arg(why));
        req.setCanceled(true);
        emit requestFailed(req);
        return false;
    }
    // What failed at once (a catalog that has just opened) gets a moment
    // before each new try, rather than all its tries at once.
    retryNotBefore_[req] = QDeadlineTimer(qint64(kRetryStepMs) * tries);
    LogToConsole(QStringLiteral("FileReconcilerThread: trying a request for %1 again (%2): %3")
                     .arg(req.path())
                     .arg(tries)
                     .arg(why));
    return true;
}

bool FileReconcilerThread::poolExists()
{
    // Asked at every turn: the catalog's pool is taken up as soon as it is there.
    return pool_ && pool_->pool();
}

// Returns a null request when nothing is ready. Only the head is looked at, so a head that is
// blocked or still populating holds back those behind it and the order is kept; canceled heads are
// the only ones passed over.
ReconcileRequest FileReconcilerThread::populateAndExtract()
{
    // Nothing is compared against a catalog that is not there yet: the
    // requests wait, untimed, until it is.
    if (!poolExists())
        return ReconcileRequest();
    // Gathered under the mutex and written after it is released.
    QStringList logs;
    ReconcileRequest result;
    bool retry = false;
    {
        QMutexLocker lock(&queueMutex_);
        while (!requestQueue_.isEmpty()) {
            ReconcileRequest head = requestQueue_.first();
            if (head.isCanceled()) {
                // Dropped when its turn comes.
                forgetWaits(head);
                scanLocker_.unlock(head);
                requestQueue_.removeFirst();
                continue;
            }
            if (head.state() == ReconcileRequest::StateIdle) {
                if (isBlockedBy(scanLocker_, head) || waitsToBeTriedAgain(head))
                    break;
                if (!scanLocker_.tryLock(head)) {
                    qDebug() << scanLocker_;
                    logs << QStringLiteral("FileReconcilerThread::populateAndExtract(): Failed to lock path for "
                                           "scanning req: %1")
                                .arg(head.path());
                    retry = true;
                    result = head;
                    break;
                }
                // Data already in the pool can complete the request at once, and it is then
                // extracted in this same pass. The state is read from head although populate takes
                // its argument by value, so copies of a request must share their state.
                populate(head);
                if (head.state() != ReconcileRequest::StatePopulated)
                    break;
            }
            if (head.state() == ReconcileRequest::StatePopulating) {
                if (populateTimedOut(head)) {
                    retry = true;
                    result = head;
                }
                break;
            }
            // The registration covers populating only; it ends before the request is handed out to
            // be reconciled.
            if (!scanLocker_.unlock(head)) {
                qDebug() << scanLocker_;
                logs << QStringLiteral("FileReconcilerThread::populateAndExtract: Failed to unlock scanning request "
                                       "%1. This is pretty bad.")
                            .arg(head.path());
            }
            // Its tries are kept: a request taken back after its data came
            // (its reconcile failed) counts on, or it would be tried for ever.
            populateStarted_.remove(head);
            retryNotBefore_.remove(head);
            requestQueue_.removeFirst();
            result = head;
            break;
        }
    }
    for (const QString& line : qAsConst(logs))
        LogToConsole(line);
    if (retry) {
        // A head whose answers never came (or whose paths could not be
        // registered) is taken back; it must not hold the queue for ever.
        if (!retryLater(result, QStringLiteral("its data did not arrive in time"))) {
            QMutexLocker lock(&queueMutex_);
            // Looked up by value, because the queue may have changed while the mutex was free.
            requestQueue_.removeAll(result);
        }
        return ReconcileRequest();
    }
    return result;
}

// The counterpart of populateAndExtract for pendingFolders_, which is sorted by folder; here a
// request must also be clear of the folder locks in pathLocker_ if it needs them.
ReconcileRequest FileReconcilerThread::extractScanning()
{
    if (!poolExists())
        return ReconcileRequest();
    QStringList logs;
    ReconcileRequest result;
    ReconcileRequest timedOut;
    {
        QMutexLocker lock(&pendingFoldersMutex_);
        const FolderString hot = hotPath();
        auto it = pendingFolders_.begin();
        bool hotOnly = false;
        if (!hot.isEmpty()) {
            // Starts at the hot folder when something under it is pending. With /a/b hot and /a/a,
            // /a/b/c and /a/d pending in that order, the walk begins at /a/b/c and stops at /a/d;
            // other folders wait for a later call.
            auto first = pendingFolders_.lowerBound(hot);
            if (first != pendingFolders_.end() && hot.contains(first.key())) {
                it = first;
                hotOnly = true;
            }
        }
        while (it != pendingFolders_.end()) {
            if (hotOnly && !hot.contains(it.key()))
                break;
            ReconcileRequest req = it.value();
            // Stops rather than skips: folders sorted after a locked one wait as well.
            if (req.needsPathLock() && isBlockedBy(pathLocker_, req))
                break;
            if (req.state() == ReconcileRequest::StateIdle) {
                if (isBlockedBy(scanLocker_, req) || waitsToBeTriedAgain(req))
                    break;
                if (!scanLocker_.tryLock(req)) {
                    qDebug() << scanLocker_;
                    logs << QStringLiteral("Failed to lock path for scanning req: %1").arg(req.path());
                    break;
                }
                populate(req);
            }
            if (req.state() != ReconcileRequest::StatePopulated) {
                if (populateTimedOut(req))
                    timedOut = req;
                break;
            }
            if (!scanLocker_.unlock(req)) {
                qDebug() << scanLocker_;
                logs << QStringLiteral("FileReconcilerThread::populateAndExtractScanning: Failed to unlock scanning "
                                       "request %1. This is pretty bad.")
                            .arg(req.path());
                break;
            }
            // Taken out before the cancel mark is tested: cancelPendingFolders leaves a request
            // that is under way in the table, and this is where it goes, after which the walk
            // moves on to the next folder.
            it = pendingFolders_.erase(it);
            populateStarted_.remove(req);
            retryNotBefore_.remove(req);
            if (!req.isCanceled()) {
                result = req;
                break;
            }
        }
    }
    for (const QString& line : qAsConst(logs))
        LogToConsole(line);
    if (!timedOut.isNull() && !retryLater(timedOut, QStringLiteral("its folder listing did not arrive in time"))) {
        QMutexLocker lock(&pendingFoldersMutex_);
        pendingFolders_.remove(FolderString(timedOut.path()));
    }
    return result;
}

void FileReconcilerThread::onMoreMediaItems(VirtualPath vp, MediaList mis, bool more)
{
    Q_UNUSED(mis)
    if (more)
        return;
    const FolderString folder(vp.toFolder());
    auto it = pathWaiters_.find(folder);
    if (it == pathWaiters_.end()) {
        // Silent under a lock, because taking the lock made the requests there forget their waits,
        // and an answer still on its way then finds no one.
        if (!pathLocker_.isLocked(folder, false))
            LogToConsole(QStringLiteral("FileReconcilerThread::onMoreMediaItems: Failed to find populating lock "
                                        "request for folder: %1. And path is not locked.")
                             .arg(folder.toString()));
        return;
    }
    ReconcileRequest req = it.value();
    pathWaiters_.erase(it);
    if (req.isNull()) {
        LogToConsole(QStringLiteral("FileReconcilerThread::onMoreMediaItems: Failed to find populating lock request "
                                    "for folder: %1")
                         .arg(folder.toString()));
        return;
    }
    // A request may wait for more than one folder: with two pending paths the first answer leaves
    // it populating, and only the second wakes the cycle.
    req.markPathPopulated(folder);
    if (req.state() == ReconcileRequest::StatePopulated)
        wakeCycle();
}

void FileReconcilerThread::onFolderLoadFailed(const QString& folder)
{
    auto it = pathWaiters_.find(FolderString(folder));
    if (it == pathWaiters_.end())
        return;
    // Copied out first, because retryLater erases this entry through forgetWaits and leaves the
    // iterator invalid.
    ReconcileRequest req = it.value();
    LogToConsole(QStringLiteral("FileReconcilerThread: the pool could not load %1").arg(folder));
    // Populated again in a later pass, or given up after the retries.
    retryLater(req, QStringLiteral("the pool could not load its folder"));
    wakeCycle();
}

void FileReconcilerThread::onMediaFoldersRetrieved(QString folder, QStringList folders)
{
    auto it = catalogFolderWaiters_.find(FolderString(folder));
    if (it == catalogFolderWaiters_.end()) {
        if (!pathLocker_.isLocked(folder, false))
            LogToConsole(QStringLiteral("FileReconcilerThread::onMediaFoldersRetrieved: Failed to find populating "
                                        "lock request for folder: %1. And path is not locked.")
                             .arg(folder));
        return;
    }
    ReconcileRequest req = it.value();
    catalogFolderWaiters_.erase(it);
    if (req.isNull()) {
        LogToConsole(QStringLiteral("FileReconcilerThread::onMediaFoldersRetrieved: Failed to find populating lock "
                                    "request for folder: %1")
                         .arg(folder));
        return;
    }
    FolderReconcileRequest folderReq(req);
    if (folderReq.isNull())
        return;
    // The answer goes in through folderReq and the state is read from req, so both must refer to
    // the same request.
    folderReq.catalogFoldersRetrieved(folders);
    if (req.state() == ReconcileRequest::StatePopulated)
        wakeCycle();
}

void FileReconcilerThread::onMediaFoldersLoadFailed(QString folder)
{
    auto it = catalogFolderWaiters_.find(FolderString(folder));
    if (it == catalogFolderWaiters_.end())
        return;
    // As in onFolderLoadFailed, the entry itself is erased inside retryLater.
    ReconcileRequest req = it.value();
    LogToConsole(QStringLiteral("FileReconcilerThread: the catalog's folders below %1 could not be read").arg(folder));
    // Without them a folder gone from disk would go unnoticed: asked again
    // in a later pass, or given up after the retries.
    retryLater(req, QStringLiteral("the catalog's folders below it could not be read"));
    wakeCycle();
}

void FileReconcilerThread::onFolderScanned(FileScanRequest scanReq)
{
    const FolderString folder = scanReq.folder();
    ReconcileRequest req = scanLocker_.lockingRequest(folder, false);
    if (req.isNull()) {
        if (!pathLocker_.isLocked(folder, false))
            LogToConsole(QStringLiteral("FileReconcilerThread::onFolderScanned: Failed to find populating lock "
                                        "request for folder: %1. And path is not locked.")
                             .arg(folder.toString()));
        return;
    }
    FolderReconcileRequest folderReq(req);
    // The registration found may belong to a request for another folder that covers this one; its
    // listing must not be filled from this scan.
    if (folderReq.isNull() || folderReq.path() != folder.toString())
        return;
    folderReq.folderScanned(scanReq);
    if (req.state() == ReconcileRequest::StatePopulated)
        wakeCycle();
}

void FileReconcilerThread::onMediaFilesLoadFinished(QUuid hash, MediaFileList mfs)
{
    Q_UNUSED(mfs)
    auto it = mediaFileWaiters_.find(hash);
    if (it == mediaFileWaiters_.end())
        return;
    // Copied before the entry is erased, since the reference into the table ends there.
    const QVector<ReconcileRequest> waiting = it.value();
    mediaFileWaiters_.erase(it);
    bool ready = false;
    for (ReconcileRequest req : waiting) {
        if (req.isNull())
            continue;
        req.mediaFilesLoaded(ReconcileRequest::PopulateMediaFiles);
        ready = ready || req.state() == ReconcileRequest::StatePopulated;
    }
    // One wake is enough however many requests became ready.
    if (ready)
        wakeCycle();
}
