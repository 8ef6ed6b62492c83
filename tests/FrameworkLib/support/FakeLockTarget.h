#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>

#include "DualFolderLockData.h"
#include "Lockable.h"
#include "MediaLock.h"

// A lockable target for lock tests. Its locker is made the way the media
// cache (forwardSharedLocks false) or the file reconciler (true) makes it.
// It confirms locks at once, holds them until confirmHeld(), or deletes
// itself when asked to lock; unlocks are confirmed at once unless held.
class FakeLockTarget : public QObject, public Lockable<DualFolderLockData>
{
    Q_OBJECT

public:
    enum Mode {
        ConfirmAtOnce,
        HoldLocks,
        DeleteOnLock,
    };

    explicit FakeLockTarget(bool forwardSharedLocks, Mode mode = ConfirmAtOnce);
    ~FakeLockTarget() override;

    void lock(const LockTicketPtr<DualFolderLockData>& ticket) override;
    void unlock(const LockTicketPtr<DualFolderLockData>& ticket) override;

    // Any thread.
    void setMode(Mode mode);
    void setHoldUnlocks(bool hold);
    // Confirms the held locks or unlocks in the target's thread; any thread.
    void confirmHeld();
    void confirmHeldUnlocks();
    // Asks the locker in its own thread; any thread.
    bool lockerIdle();

    MediaLock::Target target() { return {this, this}; }

    std::atomic<int> lockCalls{0};
    std::atomic<int> unlockCalls{0};

private:
    // Runs `f` in the target's thread and waits for it.
    template <class F>
    void runInOwnThread(F f);

    QMutex mutex_;
    Mode mode_;
    bool holdUnlocks_ = false;
    QList<LockTicketPtr<DualFolderLockData>> heldLocks_;
    QList<LockTicketPtr<DualFolderLockData>> heldUnlocks_;
};

// A fake target living in a thread of its own with a running event loop.
class FakeTargetThread
{
public:
    explicit FakeTargetThread(bool forwardSharedLocks, FakeLockTarget::Mode mode = FakeLockTarget::ConfirmAtOnce);
    ~FakeTargetThread();

    FakeTargetThread(const FakeTargetThread&) = delete;
    FakeTargetThread& operator=(const FakeTargetThread&) = delete;

    FakeLockTarget* target() const { return target_; }
    // Deletes the target in its thread (a no-op once it is gone).
    void destroyTarget();
    bool targetAlive() const { return !target_.isNull(); }

private:
    QThread thread_;
    QPointer<FakeLockTarget> target_;
};
