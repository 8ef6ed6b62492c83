/*
 * Checks a lock keyed by path text: several objects made for one path compete for it, and one at a
 * time holds it. The tests pass 0 to ask once and -1 to wait until the path is free. An unlock, or
 * the end of the holding object, lets the next one in.
 */
#include "PathLock.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <thread>

namespace {

TEST(PathLockTest, OneHolderPerPath)
{
    PathLock first("/tmp/a.jpg");
    PathLock second("/tmp/a.jpg");
    PathLock other("/tmp/A.jpg");
    ASSERT_TRUE(first.tryLock(0));
    EXPECT_FALSE(second.tryLock(0));
    EXPECT_TRUE(other.tryLock(0)); // paths compare exactly
    first.unlock();
    EXPECT_TRUE(second.tryLock(0));
    EXPECT_TRUE(second.isHeld());
}

TEST(PathLockTest, LimitedWaitGivesUpOnAPathHeldThroughout)
{
    PathLock holder("/tmp/held.jpg");
    ASSERT_TRUE(holder.tryLock(-1));
    PathLock waiter("/tmp/held.jpg");
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(waiter.tryLock(120));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(waiter.isHeld());
}

TEST(PathLockTest, WaiterGetsThePathWhenTheHolderLetsGo)
{
    auto holder = std::make_unique<PathLock>("/tmp/shared.tif");
    ASSERT_TRUE(holder->tryLock(-1));
    std::thread release([&] {
        QThread::msleep(60);
        holder->unlock();
    });
    PathLock waiter("/tmp/shared.tif");
    EXPECT_TRUE(waiter.tryLock(-1));
    release.join();

    // The path is now held by waiter, so the wait with a limit runs against it; 10 s leaves ample
    // room for the 60 ms release.
    PathLock limited("/tmp/shared.tif");
    std::thread release2([&] {
        QThread::msleep(60);
        waiter.unlock();
    });
    EXPECT_TRUE(limited.tryLock(10000));
    release2.join();
}

TEST(PathLockTest, UnlockWithoutHoldingChangesNothing)
{
    PathLock holder("/tmp/b.jpg");
    ASSERT_TRUE(holder.tryLock(0));
    PathLock idle("/tmp/b.jpg");
    // idle never got the path, so its unlock must not free what holder has.
    idle.unlock();
    PathLock probe("/tmp/b.jpg");
    EXPECT_FALSE(probe.tryLock(0));
}

TEST(PathLockTest, ReleasedWhenTheHolderGoes)
{
    {
        PathLock holder("/tmp/c.jpg");
        ASSERT_TRUE(holder.tryLock(0));
    }
    PathLock next("/tmp/c.jpg");
    EXPECT_TRUE(next.tryLock(0));
}

TEST(PathLockTest, HolderAskingAgainDoesNotWaitForItself)
{
    PathLock holder("/tmp/d.jpg");
    ASSERT_TRUE(holder.tryLock(-1));
    EXPECT_TRUE(holder.tryLock(-1));
    // Holds are not counted: one unlock frees the path although tryLock succeeded twice.
    holder.unlock();
    PathLock next("/tmp/d.jpg");
    EXPECT_TRUE(next.tryLock(0));
}

} // namespace
