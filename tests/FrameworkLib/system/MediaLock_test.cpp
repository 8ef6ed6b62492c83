/*
 * Tests MediaLock, which takes one folder lock on several targets in other threads and moves
 * through the states Idle, Locking, Locked and Unlocking. A lock is complete when the targets
 * still alive have granted it; a refusal or an expired limit gives back what was granted and
 * returns to Idle. Fake targets confirm at once, on demand or not at all because they delete
 * themselves, and their counters show what reached them. Locks are declared after the target
 * threads they use, so they are destroyed first.
 */
#include "DualFolderLockData.h"
#include "MediaLock.h"

#include "FakeLockTarget.h"
#include "TestWaiting.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <atomic>

namespace {

// Defaults to a recursive writing lock without a destination, so two calls with overlapping paths
// exclude each other unless a test says otherwise.
DualFolderLockData folder(const QString& path, bool recursive = true, bool shared = false)
{
    DualFolderLockData d;
    d.sourceFolder = path;
    d.sourceRecursive = recursive;
    d.sourceShared = shared;
    return d;
}

TEST(MediaLockTest, WithoutTargetsLocksAndUnlocksAtOnce)
{
    MediaLock lock(QVector<MediaLock::Target>{});
    EXPECT_EQ(lock.targetCount(), 0);
    // There is nobody to wait for, so even a limit of 0 succeeds, unlike with a target present.
    EXPECT_TRUE(lock.tryLock(folder("/A/"), 0));
    EXPECT_EQ(lock.state(), MediaLock::Locked);
    EXPECT_TRUE(lock.tryUnlock(0));
    EXPECT_EQ(lock.state(), MediaLock::Idle);
}

TEST(MediaLockTest, LockOnlyFromIdleAndUnlockOnlyWhenLocked)
{
    FakeTargetThread t(true);
    MediaLock lock({t.target()->target()});
    EXPECT_FALSE(lock.tryUnlock(-1));

    QSignalSpy lockedSpy(&lock, &MediaLock::locked);
    QSignalSpy unlockedSpy(&lock, &MediaLock::unlocked);
    ASSERT_TRUE(lock.tryLockFolders("/A/", true, false, "/B/", false, false));
    // /C/ overlaps neither held folder; the call fails because the object is already Locked, and
    // the lock it holds is left as it was.
    EXPECT_FALSE(lock.tryLock(folder("/C/"), -1));
    EXPECT_EQ(lockedSpy.count(), 1);
    EXPECT_TRUE(lock.tryUnlock());
    EXPECT_EQ(unlockedSpy.count(), 1);
    EXPECT_FALSE(lock.tryUnlock(-1));
    EXPECT_TRUE(t.target()->lockerIdle());
}

// Targets in two threads of their own, with their own event loops; a held
// lock refuses an overlapping one at once, whatever its time limit.
TEST(MediaLockTest, LocksOnTargetsInTwoThreads)
{
    FakeTargetThread reconciler(true);
    FakeTargetThread cache(false);
    const QVector<MediaLock::Target> targets{reconciler.target()->target(), cache.target()->target()};

    MediaLock rename(targets);
    ASSERT_TRUE(rename.tryLock(folder("/Photos/2024/"), -1));
    EXPECT_EQ(reconciler.target()->lockCalls, 1);
    EXPECT_EQ(cache.target()->lockCalls, 1);

    MediaLock copy(targets);
    // The source Trip lies below the folder held for writing, which is enough for a refusal even
    // though it is only read and the destination is free.
    DualFolderLockData d = folder("/Photos/2024/Trip/", true, true);
    d.destinationFolder = "/Backup/";
    EXPECT_FALSE(copy.tryLock(d, -1));
    EXPECT_EQ(copy.state(), MediaLock::Idle);

    ASSERT_TRUE(rename.tryUnlock(-1));
    EXPECT_TRUE(copy.tryLock(d, -1));
    EXPECT_TRUE(copy.tryUnlock(-1));
    EXPECT_TRUE(reconciler.target()->lockerIdle());
    EXPECT_TRUE(cache.target()->lockerIdle());
}

// A lock object that lives in a worker thread and is driven from there.
class LockClient : public QObject
{
public:
    // The lock is made a child of the client, so moveToThread() on the client moves it along and
    // its events are delivered in the worker thread.
    explicit LockClient(const QVector<MediaLock::Target>& targets)
        : lock(targets, this)
    {
    }

    // Runs f in the client's thread and blocks the caller until it is done, which is why capturing
    // the local result by reference works. It must be called from another thread while the
    // client's event loop runs; from the client's own thread it would deadlock.
    bool call(const std::function<bool()>& f)
    {
        bool result = false;
        QMetaObject::invokeMethod(this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    MediaLock lock;
};

TEST(MediaLockTest, LocksTakenFromTwoThreadsExcludeEachOther)
{
    FakeTargetThread reconciler(true);
    const QVector<MediaLock::Target> targets{reconciler.target()->target()};

    QThread clientThread;
    clientThread.start();
    auto* client = new LockClient(targets);
    client->moveToThread(&clientThread);

    EXPECT_TRUE(client->call([client] { return client->lock.tryLock(folder("/A/"), -1); }));
    MediaLock mainLock(targets);
    // The five seconds are not spent waiting for the other lock to go: an overlap is refused
    // straight away.
    EXPECT_FALSE(mainLock.tryLock(folder("/A/B/", false), 5000));
    EXPECT_TRUE(client->call([client] { return client->lock.tryUnlock(-1); }));
    EXPECT_TRUE(mainLock.tryLock(folder("/A/B/", false), 5000));
    EXPECT_FALSE(client->call([client] { return client->lock.tryLock(folder("/A/"), 5000); }));
    EXPECT_TRUE(mainLock.tryUnlock(-1));

    // The client is deleted in the thread it lives in, and before quit(): once the event loop has
    // ended, this blocking call would never be served.
    QMetaObject::invokeMethod(client, [client] { delete client; }, Qt::BlockingQueuedConnection);
    clientThread.quit();
    clientThread.wait();
    EXPECT_TRUE(reconciler.target()->lockerIdle());
}

TEST(MediaLockTest, WaitsWithoutLimitUntilTheTargetConfirms)
{
    FakeTargetThread slow(true, FakeLockTarget::HoldLocks);
    FakeLockTarget* target = slow.target();
    MediaLock lock({target->target()});

    // Confirmed later from a timer of the waiting thread, which must keep
    // delivering its own events meanwhile.
    QTimer::singleShot(50, [target] { target->confirmHeld(); });
    EXPECT_TRUE(lock.tryLock(folder("/A/"), -1));
    EXPECT_TRUE(lock.tryUnlock(-1));
}

// Part of a lock that timed out is given back: granted parts at once, parts
// still pending as soon as their target confirms.
TEST(MediaLockTest, TimedOutLockLeavesNothingLocked)
{
    FakeTargetThread quick(true);
    FakeTargetThread slow(true, FakeLockTarget::HoldLocks);
    FakeTargetThread direct(false);
    MediaLock lock({quick.target()->target(), slow.target()->target(), direct.target()->target()});
    QSignalSpy lockedSpy(&lock, &MediaLock::locked);

    EXPECT_FALSE(lock.tryLock(folder("/A/"), 100));
    // The lock object is free again although the slow target has not answered; the locker there
    // still owes a release.
    EXPECT_EQ(lock.state(), MediaLock::Idle);
    EXPECT_TRUE(waitUntil([&] { return quick.target()->lockerIdle(); }));
    EXPECT_EQ(quick.target()->unlockCalls, 1);

    // The late confirmation must lead to an unlock on the target and not to a locked signal.
    slow.target()->confirmHeld();
    EXPECT_TRUE(waitUntil([&] { return slow.target()->lockerIdle(); }));
    EXPECT_EQ(slow.target()->unlockCalls, 1);
    EXPECT_TRUE(direct.target()->lockerIdle());
    // Gives late answers time to reach the lock, so that the checks after it would notice one that
    // was wrongly accepted.
    processEventsFor(20);
    EXPECT_EQ(lockedSpy.count(), 0);
    EXPECT_EQ(lock.state(), MediaLock::Idle);

    // The same lock can be taken again.
    slow.target()->setMode(FakeLockTarget::ConfirmAtOnce);
    EXPECT_TRUE(lock.tryLock(folder("/A/"), -1));
    EXPECT_TRUE(lock.tryUnlock(-1));
}

// A lock begun without waiting returns at once and reports by signal: a
// grant that comes later, the time limit (what was granted meanwhile is given
// back) and a refusal by a target that holds the folder already.
TEST(MediaLockTest, ABegunLockReportsItsGrantTimeLimitOrRefusalBySignal)
{
    FakeTargetThread slow(true, FakeLockTarget::HoldLocks);
    MediaLock lock({slow.target()->target()});
    QSignalSpy locked(&lock, &MediaLock::locked);
    QSignalSpy failed(&lock, &MediaLock::lockFailed);

    ASSERT_TRUE(lock.beginLock(folder("/A/"), -1));
    EXPECT_EQ(lock.state(), MediaLock::Locking);
    EXPECT_FALSE(lock.beginLock(folder("/B/"), -1));
    // The request must have reached the target first, otherwise confirmHeld() might find nothing
    // to confirm.
    EXPECT_TRUE(waitUntil([&] { return slow.target()->lockCalls == 1; }));
    slow.target()->confirmHeld();
    ASSERT_TRUE(waitUntil([&] { return locked.count() == 1; }));
    EXPECT_EQ(lock.state(), MediaLock::Locked);
    // The state is Idle on return, while the unlock is still on its way to the target; the line
    // after next waits for it.
    lock.releaseWithoutWaiting();
    EXPECT_EQ(lock.state(), MediaLock::Idle);
    EXPECT_TRUE(waitUntil([&] { return slow.target()->unlockCalls == 1 && slow.target()->lockerIdle(); }));

    // The target still withholds its answer, so the 50 ms limit expires while waitUntil() runs the
    // event loop, and lockFailed is emitted.
    ASSERT_TRUE(lock.beginLock(folder("/A/"), 50));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(lock.state(), MediaLock::Idle);
    slow.target()->confirmHeld();
    // The second unlock belongs to the lock that timed out; the count of locked signals stays at
    // 1.
    EXPECT_TRUE(waitUntil([&] { return slow.target()->unlockCalls == 2 && slow.target()->lockerIdle(); }));
    EXPECT_EQ(locked.count(), 1);

    slow.target()->setMode(FakeLockTarget::ConfirmAtOnce);
    MediaLock holder({slow.target()->target()});
    ASSERT_TRUE(holder.tryLock(folder("/A/"), -1));
    // beginLock() returns true because the request was started; the refusal follows as the second
    // lockFailed signal.
    ASSERT_TRUE(lock.beginLock(folder("/A/"), -1));
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 2; }));
    EXPECT_EQ(lock.state(), MediaLock::Idle);
    EXPECT_EQ(locked.count(), 1);
}

TEST(MediaLockTest, ZeroTimeoutDoesNotWaitAndReleasesWhatWasRequested)
{
    FakeTargetThread reconciler(true);
    FakeTargetThread cache(false);
    MediaLock lock({reconciler.target()->target(), cache.target()->target()});

    EXPECT_FALSE(lock.tryLock(folder("/A/"), 0));
    EXPECT_EQ(lock.state(), MediaLock::Idle);
    // lockerIdle() also holds before the request has arrived, so the call count is part of the
    // condition. The lock and its withdrawal are both queued by the time tryLock() returns, and
    // the target still carries them out.
    EXPECT_TRUE(waitUntil([&] { return reconciler.target()->lockCalls == 1 && reconciler.target()->lockerIdle(); }));
    EXPECT_TRUE(waitUntil([&] { return cache.target()->lockCalls == 1 && cache.target()->lockerIdle(); }));
    EXPECT_EQ(reconciler.target()->unlockCalls, 1);
    EXPECT_EQ(cache.target()->unlockCalls, 1);
}

// CPU time used by the calling thread alone, in milliseconds: 2 s and 500000000 ns give 2500.0.
// Time spent asleep is not counted.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The waiting thread sleeps in its event loop instead of polling.
TEST(MediaLockTest, WaitingDoesNotSpin)
{
    FakeTargetThread never(true, FakeLockTarget::HoldLocks);
    MediaLock lock({never.target()->target()});
    const double before = threadCpuMs();
    EXPECT_FALSE(lock.tryLock(folder("/A/"), 300));
    // Polling through the 300 ms wait would use close to 300 ms of CPU time; half of that
    // separates the two cases and leaves room for normal overhead.
    EXPECT_LT(threadCpuMs() - before, 150.0);
    // Lets the withdrawn lock finish, since the locker stays busy until its target confirms.
    never.target()->confirmHeld();
    EXPECT_TRUE(waitUntil([&] { return never.target()->lockerIdle(); }));
}

TEST(MediaLockTest, UnlockTimeoutKeepsUnlockingUntilConfirmed)
{
    FakeTargetThread t(true);
    t.target()->setHoldUnlocks(true);
    MediaLock lock({t.target()->target()});
    ASSERT_TRUE(lock.tryLock(folder("/A/"), -1));

    EXPECT_FALSE(lock.tryUnlock(50));
    // Unlike a lock, an unlock that times out is not taken back: the object stays in Unlocking and
    // accepts no new lock until the confirmation arrives.
    EXPECT_EQ(lock.state(), MediaLock::Unlocking);
    EXPECT_FALSE(lock.tryLock(folder("/B/"), 0));

    t.target()->confirmHeldUnlocks();
    // waitUntil() runs this thread's event loop, through which the confirmation reaches the lock.
    EXPECT_TRUE(waitUntil([&] { return lock.state() == MediaLock::Idle; }));
    EXPECT_TRUE(t.target()->lockerIdle());
}

TEST(MediaLockTest, DestroyedTargetIsDroppedWhileWaiting)
{
    FakeTargetThread staying(true);
    FakeTargetThread leaving(true, FakeLockTarget::DeleteOnLock);
    MediaLock lock({staying.target()->target(), leaving.target()->target()});
    ASSERT_EQ(lock.targetCount(), 2);

    // One target deletes itself when asked to lock. It is dropped from the set, so the grant of
    // the other completes the lock, where waiting for its answer would never end.
    EXPECT_TRUE(lock.tryLock(folder("/A/"), -1));
    // The lock completes as soon as the target's locker is gone; the target
    // object itself finishes dying on its own thread a moment later.
    EXPECT_TRUE(waitUntil([&] { return !leaving.targetAlive(); }));
    EXPECT_EQ(lock.targetCount(), 1);
    EXPECT_TRUE(lock.tryUnlock(-1));
    EXPECT_TRUE(staying.target()->lockerIdle());
}

TEST(MediaLockTest, LosingTheOnlyTargetCompletesTheLock)
{
    FakeTargetThread leaving(true, FakeLockTarget::DeleteOnLock);
    MediaLock lock({leaving.target()->target()});
    EXPECT_TRUE(lock.tryLock(folder("/A/"), 5000));
    EXPECT_EQ(lock.targetCount(), 0);
    // With no target left there is nothing to confirm, so the unlock succeeds even with a limit of
    // 0.
    EXPECT_TRUE(lock.tryUnlock(0));
}

TEST(MediaLockTest, DestroyingAHeldLockReleasesIt)
{
    FakeTargetThread t(true);
    {
        MediaLock lock({t.target()->target()});
        ASSERT_TRUE(lock.tryLock(folder("/A/"), -1));
    }
    // The destructor does not wait for the target's answer, so the release is polled for.
    EXPECT_TRUE(waitUntil([&] { return t.target()->lockerIdle(); }));
    EXPECT_EQ(t.target()->unlockCalls, 1);
}

TEST(MediaLockTest, TargetsComeFromTheRegisteredProviders)
{
    FakeTargetThread reconciler(true);
    FakeTargetThread cache(false);
    FakeLockTarget* r = reconciler.target();
    FakeLockTarget* c = cache.target();
    // Providers are static and shared by all MediaLock objects. This one captures a raw pointer to
    // a target that ends with the test, so it has to be removed before the test returns.
    MediaLock::setTargetProvider(MediaLock::FileReconcilerTarget, [r] { return r->target(); });

    // Both kinds are requested, but a kind without a provider adds no target, hence 1.
    EXPECT_EQ(MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget).targetCount(), 1);
    EXPECT_EQ(MediaLock(MediaLock::MediaCacheTarget).targetCount(), 0);

    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [c] { return c->target(); });
    MediaLock both(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget);
    EXPECT_EQ(both.targetCount(), 2);
    ASSERT_TRUE(both.tryLock(folder("/A/"), -1));
    EXPECT_EQ(r->lockCalls, 1);
    EXPECT_EQ(c->lockCalls, 1);
    EXPECT_TRUE(both.tryUnlock(-1));

    // A provider that has no target at present is skipped.
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, [] { return MediaLock::Target{}; });
    EXPECT_EQ(MediaLock(MediaLock::MediaCacheTarget).targetCount(), 0);

    // An empty function removes the provider, so later locks do not call into the targets of this
    // test.
    MediaLock::setTargetProvider(MediaLock::FileReconcilerTarget, {});
    MediaLock::setTargetProvider(MediaLock::MediaCacheTarget, {});
    EXPECT_EQ(MediaLock(MediaLock::FileReconcilerTarget | MediaLock::MediaCacheTarget).targetCount(), 0);
}

} // namespace

// A thread told to quit runs no event loop any more, so a lock waiting in it
// for an answer could only spin: the wait gives up instead and the thread
// ends (a file operation torn down while letting its folders go).
TEST(MediaLockTest, AWaitEndsWhenItsThreadIsToldToQuit)
{
    FakeTargetThread t(true);
    t.target()->setHoldUnlocks(true);
    QThread worker;
    auto* lock = new MediaLock({t.target()->target()});
    lock->moveToThread(&worker);
    // 0 means not started, 1 locked, -1 lock refused, and 2 that tryUnlock() has returned as well.
    std::atomic<int> stage{0};
    // Starts as true, so that false at the end can only come from tryUnlock() itself.
    std::atomic<bool> unlocked{true};
    worker.start();
    QMetaObject::invokeMethod(
        lock,
        [&, lock] {
            stage = lock->tryLock(folder("/A/"), -1) ? 1 : -1;
            unlocked = lock->tryUnlock(-1);
            stage = 2;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return stage.load() == 1; }));
    // stage becomes 1 before tryUnlock() is called; the pause gives the worker time to be inside
    // that wait when it is told to quit.
    QThread::msleep(50);
    worker.quit();
    const bool ended = worker.wait(5000);
    // A worker that is still waiting is ended by force, because destroying a running QThread would
    // abort the whole test program.
    if (!ended) {
        worker.terminate();
        worker.wait();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(stage.load(), 2);
    EXPECT_FALSE(unlocked.load());
    // The worker has ended, but the target still withholds the unlock; confirming it lets the
    // locker finish before its thread goes away.
    t.target()->confirmHeldUnlocks();
    delete lock;
}
