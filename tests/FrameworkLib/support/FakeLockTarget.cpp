/*
 * Passes lock and unlock tickets back to the locker at once, or parks them in lists until a test
 * confirms them. The mutex guards the mode, the hold flag and both lists, and is released before
 * the locker is called. Confirmations of parked tickets run in the target's own thread, which
 * FakeTargetThread provides and keeps running until the target is gone.
 */
#include "FakeLockTarget.h"

#include <QMetaObject>

FakeLockTarget::FakeLockTarget(bool forwardSharedLocks, Mode mode)
    : mode_(mode)
{
    locker = new Locker<DualFolderLockData>(this, forwardSharedLocks);
}

FakeLockTarget::~FakeLockTarget() = default;

template <class F>
void FakeLockTarget::runInOwnThread(F f)
{
    // A blocking queued call to the current thread would deadlock, so the function is then called
    // directly.
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, f, Qt::BlockingQueuedConnection);
}

void FakeLockTarget::lock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    ++lockCalls;
    // A copy taken under the mutex lets lockDone run unlocked; a call from there back into lock()
    // would otherwise block on mutex_.
    Mode mode;
    {
        QMutexLocker guard(&mutex_);
        mode = mode_;
        if (mode == HoldLocks)
            heldLocks_.append(ticket);
    }
    if (mode == ConfirmAtOnce)
        locker->lockDone(ticket);
    else if (mode == DeleteOnLock)
        deleteLater();
}

void FakeLockTarget::unlock(const LockTicketPtr<DualFolderLockData>& ticket)
{
    ++unlockCalls;
    {
        QMutexLocker guard(&mutex_);
        if (holdUnlocks_) {
            heldUnlocks_.append(ticket);
            return;
        }
    }
    locker->unlockDone(ticket);
}

void FakeLockTarget::setMode(Mode mode)
{
    QMutexLocker guard(&mutex_);
    mode_ = mode;
}

void FakeLockTarget::setHoldUnlocks(bool hold)
{
    QMutexLocker guard(&mutex_);
    holdUnlocks_ = hold;
}

void FakeLockTarget::confirmHeld()
{
    runInOwnThread([this] {
        QList<LockTicketPtr<DualFolderLockData>> tickets;
        {
            QMutexLocker guard(&mutex_);
            // Swapping empties the list first, so tickets that arrive during the confirmations
            // wait for the next confirmHeld().
            tickets.swap(heldLocks_);
        }
        for (const auto& ticket : tickets)
            locker->lockDone(ticket);
    });
}

void FakeLockTarget::confirmHeldUnlocks()
{
    runInOwnThread([this] {
        QList<LockTicketPtr<DualFolderLockData>> tickets;
        {
            QMutexLocker guard(&mutex_);
            tickets.swap(heldUnlocks_);
        }
        for (const auto& ticket : tickets)
            locker->unlockDone(ticket);
    });
}

bool FakeLockTarget::lockerIdle()
{
    bool idle = false;
    runInOwnThread([this, &idle] { idle = locker->isIdle(); });
    return idle;
}

FakeTargetThread::FakeTargetThread(bool forwardSharedLocks, FakeLockTarget::Mode mode)
{
    thread_.setObjectName(QStringLiteral("FakeTargetThread"));
    thread_.start();
    auto* target = new FakeLockTarget(forwardSharedLocks, mode);
    target->moveToThread(&thread_);
    target->locker->moveToThread(&thread_);
    target_ = target;
}

FakeTargetThread::~FakeTargetThread()
{
    // The target must go before quit(), because its deletion is a queued call that needs the
    // running event loop.
    destroyTarget();
    thread_.quit();
    thread_.wait();
}

void FakeTargetThread::destroyTarget()
{
    FakeLockTarget* target = target_.data();
    if (!target)
        return;
    QMetaObject::invokeMethod(target, [target] { delete target; }, Qt::BlockingQueuedConnection);
}
