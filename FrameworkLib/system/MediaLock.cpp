/*
 * Takes a folder pair on a set of targets by posting one request to each target's locker and
 * counting the answers that come back through the watchers. state_ moves from Idle through
 * Locking, Locked and Unlocking back to Idle, and an answer counts only in the state that awaits
 * it. tryLock and tryUnlock wait for the count in a local event loop, while beginLock returns and
 * leaves the outcome to signals and a timer. The entry, settled and waiting lists run in parallel
 * under mutex_, because a dying target edits them from its own thread.
 */
#include "MediaLock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QThread>
#include <QTimer>

#include "LockWatcher.h"
#include "Lockable.h"
#include "LockerEvent.h"
#include "LogToConsole.h"

namespace {

// Built on first use, so a provider can be registered while other globals are still being
// initialised.
QMutex& providerMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<int, MediaLock::TargetProvider>& providers()
{
    static QHash<int, MediaLock::TargetProvider> table;
    return table;
}

using LockRequest = LockerEvent<DualFolderLockData>;

} // namespace

void MediaLock::setTargetProvider(TargetFlag flag, TargetProvider provider)
{
    QMutexLocker locker(&providerMutex());
    if (provider)
        providers().insert(flag, std::move(provider));
    else
        providers().remove(flag);
}

MediaLock::MediaLock(int targetFlags, QObject* parent)
    : QObject(parent)
{
    // Flags are tested one at a time: 3 tries both targets, 2 only the media cache.
    for (TargetFlag flag : {FileReconcilerTarget, MediaCacheTarget}) {
        if (!(targetFlags & flag))
            continue;
        TargetProvider provider;
        {
            // The provider is copied out and called after the mutex is released, so one that
            // itself registers a provider does not block on this non-recursive mutex.
            QMutexLocker locker(&providerMutex());
            provider = providers().value(flag);
        }
        if (provider)
            addTarget(provider());
    }
}

MediaLock::MediaLock(const QVector<Target>& targets, QObject* parent)
    : QObject(parent)
{
    for (const Target& target : targets)
        addTarget(target);
}

MediaLock::~MediaLock()
{
    QMutexLocker locker(&mutex_);
    for (Entry& entry : entries_) {
        for (const QMetaObject::Connection& c : qAsConst(entry.destroyedConnections))
            disconnect(c);
    }
    // A lock dropped while held or being taken must not stay in force.
    if (state_ == Locking || state_ == Locked) {
        // In Unlocking the releases are already posted, and in Idle nothing is left to give back,
        // so only these two states need this.
        for (const Entry& entry : qAsConst(entries_)) {
            const auto& ticket = entry.watcher->ticket();
            if (!ticket->placeholder)
                QCoreApplication::postEvent(entry.target.lockable->locker, new LockRequest(ticket, LockRequest::UnlockKind));
        }
    }
    entries_.clear();
}

void MediaLock::addTarget(const Target& target)
{
    if (!target.lockable || !target.lockable->locker || !target.object)
        return;
    Entry entry;
    entry.target = target;
    Watcher* watcher = new Watcher(this);
    entry.watcher = watcher;
    connect(watcher, &LockWatcherBase::locked, this, [this, watcher] { watcherLocked(watcher); });
    connect(watcher, &LockWatcherBase::lockFailed, this, [this, watcher] { watcherLockFailed(watcher); });
    connect(watcher, &LockWatcherBase::unlocked, this, [this, watcher] { watcherUnlocked(watcher); });

    // Whichever goes first, the target object or its locker, ends the target;
    // both run in the thread that destroys them.
    QObject* object = target.object;
    // The object's address serves only for comparison in targetDestroyed. Both connections pass
    // the same one, so a dying locker finds the same entry.
    auto drop = [this, object] { targetDestroyed(object); };
    // Direct, so the entry is gone before the destructor finishes; a queued call would leave a
    // dangling locker in the list for a while.
    entry.destroyedConnections.append(connect(object, &QObject::destroyed, this, drop, Qt::DirectConnection));
    entry.destroyedConnections.append(
        connect(target.lockable->locker, &QObject::destroyed, this, drop, Qt::DirectConnection));

    QMutexLocker locker(&mutex_);
    // The three lists share one index. For each entry exactly one of settled and waiting holds the
    // watcher and the other holds null; a new entry starts settled.
    entries_.append(entry);
    settledWatchers_.append(watcher);
    waitingWatchers_.append(nullptr);
}

int MediaLock::targetCount() const
{
    // Destroyed targets leave the list, so the count can fall during the lock's life.
    QMutexLocker locker(&mutex_);
    return entries_.size();
}

bool MediaLock::tryLockFolders(const QString& sourceFolder, bool sourceRecursive, bool sourceShared,
                               const QString& destinationFolder, bool destinationRecursive, bool destinationShared,
                               int timeout)
{
    DualFolderLockData d;
    d.sourceFolder = sourceFolder;
    d.sourceRecursive = sourceRecursive;
    d.sourceShared = sourceShared;
    d.destinationFolder = destinationFolder;
    d.destinationRecursive = destinationRecursive;
    d.destinationShared = destinationShared;
    return tryLock(d, timeout);
}

bool MediaLock::tryLock(const DualFolderLockData& d)
{
    return tryLock(d, -1);
}

bool MediaLock::postLockRequests(const DualFolderLockData& d)
{
    if (QThread::currentThread() != thread()) {
        // The answers arrive on the lock's thread; waiting elsewhere never ends.
        LogToConsole(QStringLiteral("MediaLock: locking called outside the thread of the lock"));
        return false;
    }
    state_ = Locking;
    // A refusal left from an earlier attempt would make wait give up at once.
    refused_ = false;
    // Held through the posting: a locker destroyed on another thread has to pass targetDestroyed,
    // which blocks here, before it is gone.
    QMutexLocker locker(&mutex_);
    if (entries_.isEmpty()) {
        // With no targets there is no answer to wait for.
        state_ = Locked;
        return true;
    }
    for (int i = 0; i < entries_.size(); ++i) {
        waitingWatchers_[i] = entries_[i].watcher;
        settledWatchers_[i] = nullptr;
    }
    for (int i = 0; i < entries_.size(); ++i) {
        // Each target gets a fresh ticket per attempt, and the later unlock request carries that
        // same ticket.
        auto ticket = std::make_shared<LockTicket<DualFolderLockData>>();
        ticket->data = d;
        QCoreApplication::postEvent(entries_[i].target.lockable->locker, new LockRequest(ticket, LockRequest::LockKind));
        entries_[i].watcher->attach(ticket);
    }
    return true;
}

bool MediaLock::tryLock(const DualFolderLockData& d, int timeout)
{
    // The state is tested first, so a call made while the lock is busy returns before
    // postLockRequests can overwrite state_ and the waiting list.
    if (state_ != Idle || !postLockRequests(d))
        return false;
    if (wait(Locked, timeout))
        return true;

    const QString message = refused_ ? QStringLiteral("MediaLock::tryLock: Lock refused src: %1 dst: %2")
                                     : QStringLiteral("MediaLock::tryLock: Lock failed with timeout src: %1 dst: %2");
    LogToConsole(message.arg(d.sourceFolder, d.destinationFolder));
    // Targets that granted, or will grant later, give the folders back.
    postReleases();
    // From here a late confirmation finds the state is not Locking, and settleWatcher ignores it.
    state_ = Idle;
    return false;
}

bool MediaLock::beginLock(const DualFolderLockData& d, int timeout)
{
    if (state_ != Idle || !postLockRequests(d))
        return false;
    if (state_ == Locked)
        return true;
    // Tells failBegunLock that the failure is its to handle; for tryLock the flag stays false and
    // tryLock cleans up itself.
    begun_ = true;
    begunData_ = d;
    // A limit of 0 still starts the timer, which fires on a coming pass of the event loop; a
    // negative one starts none.
    if (timeout >= 0) {
        if (!begunTimer_) {
            begunTimer_ = new QTimer(this);
            begunTimer_->setSingleShot(true);
            connect(begunTimer_, &QTimer::timeout, this,
                    [this] { failBegunLock(QStringLiteral("Lock failed with timeout")); });
        }
        begunTimer_->start(timeout);
    }
    return true;
}

void MediaLock::failBegunLock(const QString& why)
{
    // A refusal and the time limit can both arrive; the first clears begun_, so the second does
    // nothing.
    if (!begun_ || state_ != Locking)
        return;
    begun_ = false;
    if (begunTimer_)
        begunTimer_->stop();
    LogToConsole(QStringLiteral("MediaLock::beginLock: %1 src: %2 dst: %3")
                     .arg(why, begunData_.sourceFolder, begunData_.destinationFolder));
    postReleases();
    // Idle before the signal, so a slot on lockFailed can start a new attempt.
    state_ = Idle;
    emit lockFailed();
}

bool MediaLock::tryUnlock()
{
    return tryUnlock(-1);
}

bool MediaLock::tryUnlock(int timeout)
{
    if (state_ != Locked)
        return false;
    if (QThread::currentThread() != thread()) {
        LogToConsole(QStringLiteral("MediaLock::tryUnlock: called outside the thread of the lock"));
        return false;
    }
    {
        // Confined to this block: the slots that run inside wait take mutex_ again, and it is not
        // recursive.
        QMutexLocker locker(&mutex_);
        state_ = Unlocking;
        if (entries_.isEmpty()) {
            state_ = Idle;
            return true;
        }
        for (int i = 0; i < entries_.size(); ++i) {
            waitingWatchers_[i] = entries_[i].watcher;
            settledWatchers_[i] = nullptr;
        }
        for (const Entry& entry : qAsConst(entries_))
            QCoreApplication::postEvent(entry.target.lockable->locker,
                                        new LockRequest(entry.watcher->ticket(), LockRequest::UnlockKind));
    }

    // With a limit of 0 this is false at once while targets are still awaited; watcherUnlocked
    // makes the lock idle later.
    if (wait(Idle, timeout))
        return true;
    LogToConsole(QStringLiteral("MediaLock::tryUnlock: Unlock failed with timeout."));
    return false;
}

void MediaLock::releaseWithoutWaiting()
{
    if (state_ != Locked)
        return;
    postReleases();
    // The answers to these releases count only in Unlocking, so no unlocked() follows from here.
    state_ = Idle;
}

void MediaLock::lock(const DualFolderLockData&)
{
}

void MediaLock::unlock()
{
}

bool MediaLock::wait(int wantedState, int timeout)
{
    // Covers a lock without targets, which is already Locked on arrival.
    reached_ = state_ == wantedState;
    if (reached_)
        return true;
    if (refused_ || timeout == 0)
        return false;

    QEventLoop loop;
    QTimer timer;
    bool timedOut = false;
    if (timeout > 0) {
        timer.setSingleShot(true);
        // The default coarse timer may fire a few per cent away from the limit.
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, [&] {
            timedOut = true;
            loop.quit();
        });
        timer.start(timeout);
    }
    // Sleeps in the event loop until an answer, a refusal or the time limit.
    waitLoop_ = &loop;
    // exec can return for another reason than these three, so the flags decide whether to sleep
    // again.
    while (!reached_ && !refused_ && !timedOut) {
        // A thread told to quit runs no event loop any more: exec returns at
        // once, so waiting on would spin for ever with no answer or timer.
        if (loop.exec(QEventLoop::ExcludeUserInputEvents) < 0) {
            LogToConsole(QStringLiteral("MediaLock: the lock's thread is quitting; no longer waiting"));
            break;
        }
    }
    // Cleared before the loop leaves scope, or stopWaiting would call a dead object.
    waitLoop_ = nullptr;
    // An answer that came in together with the time limit still counts as success.
    return reached_;
}

void MediaLock::stopWaiting()
{
    // Null while a begun lock is pending without a wait, since no loop is running then.
    if (waitLoop_)
        waitLoop_->quit();
}

int MediaLock::indexOfWaiting(Watcher* watcher) const
{
    // Gives -1 when the watcher's answer is already counted or its target was dropped.
    return waitingWatchers_.indexOf(watcher);
}

// The caller holds mutex_. An empty list counts as settled, so losing the last target also
// completes a pending lock or unlock.
bool MediaLock::allSettled() const
{
    for (Watcher* w : waitingWatchers_) {
        if (w)
            return false;
    }
    return true;
}

// With targets A and B the waiting list goes from [A, B] to [null, B] on A's answer, which returns
// false; B's answer makes it [null, null], moves the state and returns true.
bool MediaLock::settleWatcher(Watcher* watcher, State during, State reached)
{
    {
        QMutexLocker locker(&mutex_);
        if (state_ != during)
            return false;
        const int i = indexOfWaiting(watcher);
        // A second answer from the same watcher ends here.
        if (i < 0)
            return false;
        settledWatchers_[i] = watcher;
        waitingWatchers_[i] = nullptr;
        if (!allSettled())
            return false;
        state_ = reached;
    }
    reached_ = true;
    stopWaiting();
    return true;
}

void MediaLock::watcherLocked(Watcher* watcher)
{
    if (!settleWatcher(watcher, Locking, Locked))
        return;
    // The timer stops before the signal, so the limit cannot end a lock that is already granted.
    endBegunLock();
    // For tryLock this is emitted inside its wait, before tryLock returns.
    emit locked();
}

void MediaLock::watcherLockFailed(Watcher* watcher)
{
    {
        // Released before failBegunLock, whose postReleases takes mutex_ again.
        QMutexLocker locker(&mutex_);
        if (state_ != Locking || indexOfWaiting(watcher) < 0)
            return;
    }
    // One refusal ends the wait; nothing would ever confirm this request.
    refused_ = true;
    // Wakes a waiting tryLock, which then releases the targets; for a begun lock the next call
    // does that instead.
    stopWaiting();
    failBegunLock(QStringLiteral("Lock refused"));
}

void MediaLock::watcherUnlocked(Watcher* watcher)
{
    if (settleWatcher(watcher, Unlocking, Idle))
        emit unlocked();
}

// A destroyed target never answers. If it was the last one awaited, as B in [null, B], no watcher
// would complete the change, so this does.
void MediaLock::checkSettled()
{
    bool nowLocked = false;
    bool nowIdle = false;
    {
        QMutexLocker locker(&mutex_);
        if (!allSettled())
            return;
        if (state_ == Locking) {
            state_ = Locked;
            nowLocked = true;
        } else if (state_ == Unlocking) {
            state_ = Idle;
            nowIdle = true;
        }
    }
    // Everything is also settled while the lock is simply idle or held, and then there is nothing
    // to announce.
    if (!nowLocked && !nowIdle)
        return;
    reached_ = true;
    stopWaiting();
    if (nowLocked) {
        endBegunLock();
        emit locked();
    } else
        emit unlocked();
}

void MediaLock::targetDestroyed(QObject* object)
{
    QVector<Watcher*> dropped;
    {
        QMutexLocker locker(&mutex_);
        // Runs backwards so that a removal does not shift entries still to be visited; one object
        // may stand in several entries.
        for (int i = entries_.size() - 1; i >= 0; --i) {
            if (entries_[i].target.object != object)
                continue;
            // Drops the partner connection too, so the later end of the object or locker does not
            // call back for this entry.
            for (const QMetaObject::Connection& c : qAsConst(entries_[i].destroyedConnections))
                disconnect(c);
            Watcher* watcher = entries_[i].watcher;
            watcher->detach();
            dropped.append(watcher);
            entries_.remove(i);
            settledWatchers_.remove(i);
            waitingWatchers_.remove(i);
        }
    }
    if (dropped.isEmpty())
        return;
    // The watchers belong to the lock's thread; so do the state and the wait.
    for (Watcher* watcher : qAsConst(dropped))
        watcher->deleteLater();
    // Queued even on the lock's own thread, so no signal is emitted from inside the target's
    // destructor.
    QMetaObject::invokeMethod(this, [this] { checkSettled(); }, Qt::QueuedConnection);
}

void MediaLock::endBegunLock()
{
    begun_ = false;
    if (begunTimer_)
        begunTimer_->stop();
}

void MediaLock::postReleases()
{
    // Callers must not hold mutex_. The unlock goes out whatever a target has answered: a locker
    // gets its events in posting order, so it sees the lock request first.
    QMutexLocker locker(&mutex_);
    for (const Entry& entry : qAsConst(entries_)) {
        const auto& ticket = entry.watcher->ticket();
        if (!ticket->placeholder)
            QCoreApplication::postEvent(entry.target.lockable->locker, new LockRequest(ticket, LockRequest::UnlockKind));
    }
}
