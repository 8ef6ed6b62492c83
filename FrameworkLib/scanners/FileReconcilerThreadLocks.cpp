// Folder locks: taken and released through MediaLock's tickets, through
// blocking calls from other threads and through lock requests; and
// cancelling the work pending under a path.
#include "FileReconcilerThread.h"

#include "FileScannerThread.h"
#include "LogToConsole.h"
#include "Locker.h"
#include "MediaFileScannerQueue.h"
#include "MediaFileScannerThread.h"

#include <QMutexLocker>
#include <QThread>

#include <future>

namespace {

// Two sets of folder locks share pathLocker_: heldLocks_, a stack worked by reconcileLock, and
// ticketLocks_, keyed by ticket. Both go through takeLock, which registers the folders and then
// pushes back scan requests registered under them, and then through announceLocks, which tells the
// two scanners and the listeners of lockedPathChanged. Lock calls from other threads are posted to
// the reconciler's thread and waited for with a limit. Cancelling by path takes no lock; it clears
// pending folders, the media-file queue and pending scans.
bool isUnder(const FolderString& path, const QString& folder)
{
    // An empty path matches the empty folder alone and never reaches contains().
    return path.isEmpty() ? folder.isEmpty() : path.contains(folder);
}

bool isExcluded(const FolderStringList& excluded, const QString& folder)
{
    for (const FolderString& e : excluded) {
        if (isUnder(e, folder))
            return true;
    }
    return false;
}

} // namespace

void FileReconcilerThread::tellScanner(QObject* scanner, const FolderString& src, const FolderString& dst,
                                       bool recursive, bool canScan)
{
    // The scanner must know the lock before the reconciler goes on; but a
    // scanner whose thread does not run would never answer a blocking call.
    auto* thread = static_cast<ScannerThread*>(scanner);
    const bool running = thread->workerThread()->isRunning() && !thread->workerThread()->isInterruptionRequested();
    // The blocking form returns once lockPath has run on the scanner's thread; the direct form
    // runs it here. Qt deadlocks on the blocking form if the receiver lives in the calling thread.
    QMetaObject::invokeMethod(scanner, "lockPath", running ? Qt::BlockingQueuedConnection : Qt::DirectConnection,
                              Q_ARG(FolderString, src), Q_ARG(FolderString, dst), Q_ARG(bool, recursive),
                              Q_ARG(bool, canScan));
}

// Tells of one lock, however many are held: the newest in heldLocks_, else the first entry of
// ticketLocks_, else none. It must follow each change to either table, or the scanners go on with
// the old lock.
void FileReconcilerThread::announceLocks()
{
    LockReconcileRequest current = LockReconcileRequest::unlock();
    if (!heldLocks_.isEmpty())
        current = heldLocks_.last();
    else if (!ticketLocks_.empty())
        current = ticketLocks_.begin()->second;
    // With no lock left, the scanners get empty folders, recursive false and canScan true.
    const bool any = current.cause() == ReconcileRequest::CauseAdded;
    const FolderString src = any ? FolderString(current.path()) : FolderString();
    const FolderString dst = any ? FolderString(current.destination()) : FolderString();
    const bool recursive = any && current.recursive();
    const bool canScan = !any || current.canScan();
    tellScanner(mediaFileScanner_, src, dst, recursive, canScan);
    tellScanner(fileScanner_, src, dst, recursive, canScan);
    emit lockedPathChanged(src, dst, recursive, canScan);
}

// Registers first and cancels after, so a refused request returns before any scan request is
// disturbed. The caller must record the lock for its later release.
bool FileReconcilerThread::takeLock(const LockReconcileRequest& req)
{
    if (!pathLocker_.tryLock(req)) {
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileLock reconcile add lock Failed. Req is already "
                                    "locked: %1 additional: %2 recursive %3")
                         .arg(req.path(), req.additionalPath())
                         .arg(req.recursive() ? 1 : 0));
        return false;
    }
    cancelRequestsUnderLock(FolderString(req.path()), req.recursive());
    cancelRequestsUnderLock(FolderString(req.additionalPath()), req.recursive());
    return true;
}

void FileReconcilerThread::releaseLock(const LockReconcileRequest& req)
{
    pathLocker_.unlock(req);
}

// True only when a lock was taken or released. The reconciled signal follows refused requests too,
// so it does not tell of success.
bool FileReconcilerThread::reconcileLock(const ReconcileRequest& req)
{
    bool result = false;
    if (req.cause() == ReconcileRequest::CauseAdded) {
        const LockReconcileRequest lockReq(req);
        result = !lockReq.isNull() && takeLock(lockReq);
        if (result) {
            heldLocks_.append(lockReq);
            announceLocks();
        }
    } else if (req.cause() == ReconcileRequest::CauseRemoved) {
        // Only the newest lock of this kind goes: the locks of other file
        // operations stay in force.
        if (!heldLocks_.isEmpty()) {
            // The request's own path is not looked at: with A and then B held, an unlock frees B,
            // and A is announced next.
            releaseLock(heldLocks_.takeLast());
            result = true;
        } else {
            LogToConsole(QStringLiteral("FileReconcilerThread::reconcileLock - Warning: there are no locks in place."));
        }
        announceLocks();
    }
    emit reconciled(req);
    return result;
}

// Changes heldLocks_ without a mutex, so other threads come through callBlockingReconcileLock. An
// invalid request never reaches reconcileLock and emits no reconciled signal.
bool FileReconcilerThread::blockingReconcileLock(FolderString src, FolderString dst, bool recursive, bool canScan)
{
    const LockReconcileRequest req(src, dst, recursive, canScan, ReconcileRequest::kFrontPriority);
    if (!req.isValid()) {
        LogToConsole(QStringLiteral("FileReconcilerThread::blockingReconcileLock: invalid lock request for src: %1 "
                                    "dst: %2 recursive: %3")
                         .arg(src.toString(), dst.toString())
                         .arg(recursive ? 1 : 0));
        return false;
    }
    return reconcileLock(req);
}

bool FileReconcilerThread::blockingReconcileUnlock()
{
    return reconcileLock(LockReconcileRequest::unlock(ReconcileRequest::kFrontPriority));
}

namespace {

// Runs `call` on the reconciler's thread and waits for its answer, at most
// `limitMs`; on the reconciler's own thread it runs at once. False when the
// thread does not run or the limit passed.
bool callOnThread(FileReconcilerThread* self, const std::function<bool()>& call, int limitMs)
{
    // Queueing to this same thread and then waiting would block the very event loop that has to
    // run the call.
    if (self->isOwnThread())
        return call();
    if (!self->workerThread()->isRunning() || self->workerThread()->isInterruptionRequested()) {
        LogToConsole(QStringLiteral("FileReconcilerThread: a lock call came while the reconciler does not run"));
        return false;
    }
    // Shared with the queued call: when the limit passes first, this frame is gone, and a call
    // that runs later still needs a promise to set.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> result = answer->get_future();
    QMetaObject::invokeMethod(self, [answer, call] { answer->set_value(call()); }, Qt::QueuedConnection);
    if (result.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready) {
        LogToConsole(QStringLiteral("FileReconcilerThread: a lock call got no answer within %1 ms").arg(limitMs));
        return false;
    }
    return result.get();
}

} // namespace

bool FileReconcilerThread::callBlockingReconcileLock(const FolderString& src, const FolderString& dst,
                                                     bool recursive, bool canScan)
{
    // Captured by value, so a call that runs after the wait has ended does not touch the caller's
    // references.
    return callOnThread(this, [=] { return blockingReconcileLock(src, dst, recursive, canScan); },
                        kBlockingCallTimeoutMs);
}

bool FileReconcilerThread::callBlockingReconcileUnlock()
{
    return callOnThread(this, [this] { return blockingReconcileUnlock(); }, kBlockingCallTimeoutMs);
}

void FileReconcilerThread::lock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    const DualFolderLockData& data = ticket->data;
    // The destination's flag decides when there is a destination: a shared source with an unshared
    // destination gives canScan false.
    const bool canScan = data.destinationFolder.isEmpty() ? data.sourceShared : data.destinationShared;
    const LockReconcileRequest req(data.sourceFolder, data.destinationFolder, data.sourceRecursive, canScan,
                                   ReconcileRequest::kFrontPriority);
    if (!req.isValid()) {
        LogToConsole(QStringLiteral("FileReconcilerThread::blockingReconcileLock: invalid lock request for src: %1 "
                                    "dst: %2 recursive: %3")
                         .arg(data.sourceFolder, data.destinationFolder)
                         .arg(data.sourceRecursive ? 1 : 0));
    } else if (takeLock(req)) {
        // Keyed by the ticket's address, so unlock must get the same ticket object. A refused
        // request leaves no entry; its unlock releases nothing but still answers with unlockDone.
        ticketLocks_.insert_or_assign(ticket.get(), req);
        announceLocks();
    }
    emit reconciled(req);
    // The locker has already refused tickets that meet one it holds.
    locker->lockDone(ticket);
}

void FileReconcilerThread::unlock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    // Only this ticket's folders are freed.
    auto it = ticketLocks_.find(ticket.get());
    if (it != ticketLocks_.end()) {
        releaseLock(it->second);
        ticketLocks_.erase(it);
        announceLocks();
    }
    locker->unlockDone(ticket);
}

void FileReconcilerThread::postCancelAllRequestsForPath(const FolderString& path)
{
    if (path.isEmpty() || workerThread()->isInterruptionRequested())
        return;
    // Queued, so the tables are changed on the reconciler's thread and the caller does not wait.
    QMetaObject::invokeMethod(this, "cancelAllRequestsForPath", Qt::QueuedConnection, Q_ARG(FolderString, path),
                              Q_ARG(FolderStringList, FolderStringList()));
}

void FileReconcilerThread::cancelPendingFolders(const FolderString& path, const FolderStringList& excluded)
{
    QMutexLocker lock(&pendingFoldersMutex_);
    for (auto it = pendingFolders_.begin(); it != pendingFolders_.end();) {
        ReconcileRequest req = it.value();
        if (req.target() != ReconcileRequest::TargetFolder || !isUnder(path, it.key()) ||
            isExcluded(excluded, it.key())) {
            ++it;
            continue;
        }
        // An idle request can go at once. One being populated is only marked and stays in the
        // table until extractScanning has released its registration and drops it.
        if (req.state() == ReconcileRequest::StateIdle) {
            it = pendingFolders_.erase(it);
        } else {
            req.setCanceled(true);
            ++it;
        }
    }
}

void FileReconcilerThread::cancelPendingScans(const FolderString& path, const FolderStringList& excluded)
{
    // Relies on the sort order: folders under path follow one another from its lower bound, so the
    // first key outside ends the walk.
    for (auto it = pendingScans_.lowerBound(path); it != pendingScans_.end();) {
        if (!isUnder(path, it.key()))
            break;
        it = isExcluded(excluded, it.key()) ? it + 1 : pendingScans_.erase(it);
    }
    // Backwards, because removeAt shifts later entries down and a forward walk would skip the one
    // after each removal.
    for (int i = hotScans_.size() - 1; i >= 0; --i) {
        const QString folder = hotScans_.at(i).mediaFile.path().folder();
        if (isUnder(path, folder) && !isExcluded(excluded, folder))
            hotScans_.removeAt(i);
    }
}

void FileReconcilerThread::cancelAllRequestsForPath(FolderString path, FolderStringList excluded)
{
    if (stopping() || path.isEmpty())
        return;
    cancelPendingFolders(path, excluded);
    if (mediaFileScanQueue_)
        mediaFileScanQueue_->removeAllUnder(path, excluded);
    cancelPendingScans(path, excluded);
}

// Nothing is marked as canceled here. The requests lose their registration and their waits, so a
// late answer no longer finds them, and they are populated afresh when their turn comes again.
void FileReconcilerThread::cancelRequestsUnderLock(const FolderString& path, bool recursive)
{
    if (path.isEmpty())
        return;
    // The requests give up their registration too: populated again later,
    // they must not find their own old entry in the way.
    const QSet<ReconcileRequest> touched = scanLocker_.unlockPath(path, recursive);
    for (ReconcileRequest req : touched) {
        forgetWaits(req);
        req.resetPopulate();
    }
}
