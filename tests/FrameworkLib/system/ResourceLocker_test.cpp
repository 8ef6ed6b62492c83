#include "ResourceLocker.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

TEST(ResourceLockerTest, SecondHolderOfAPathWaitsForTheFirst)
{
    const QString path = QStringLiteral("/cache/{a} Thumb.dng");
    ResourceLocker::Handle first = ResourceLocker::lock(path);
    std::atomic<bool> secondHolds{false};
    std::thread second([&] {
        ResourceLocker::Handle handle = ResourceLocker::lock(path);
        secondHolds = true;
        ResourceLocker::unlock(handle);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(secondHolds.load());
    ResourceLocker::unlock(first);
    EXPECT_FALSE(first);
    second.join();
    EXPECT_TRUE(secondHolds.load());
}

TEST(ResourceLockerTest, OtherKeysAreNotDelayedByAWaiter)
{
    ResourceLocker::Handle held = ResourceLocker::lock(QStringLiteral("busy"));
    std::thread waiter([] {
        ResourceLocker::Handle handle = ResourceLocker::lock(QStringLiteral("busy"));
        ResourceLocker::unlock(handle);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ResourceLocker::Handle other = ResourceLocker::lock(QStringLiteral("free"));
    EXPECT_TRUE(other);
    ResourceLocker::unlock(other);
    ResourceLocker::unlock(held);
    waiter.join();
}

TEST(ResourceLockerTest, RegistryStaysSmallUnderChangingKeys)
{
    // Addresses of a 150-element array stand for short-lived rasters.
    static char objects[150];
    const int threadCount = 8;
    std::atomic<int> held{0};
    std::atomic<int> worst{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(unsigned(t) + 1);
            for (int i = 0; i < 20000; ++i) {
                ResourceLocker::Handle handle = ResourceLocker::lock(&objects[random() % 150]);
                int now = ++held;
                int entries = ResourceLocker::addressEntryCount();
                // At most the threshold plus one, or one more than the entries in use.
                int allowed = std::max(ResourceLocker::kPruneAbove + 1, now + 1) + threadCount;
                if (entries > allowed)
                    worst = std::max(worst.load(), entries);
                --held;
                ResourceLocker::unlock(handle);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(worst.load(), 0);
    EXPECT_LE(ResourceLocker::addressEntryCount(), 151);
}

TEST(ResourceLockerTest, PrunedKeyGetsANewMutexWhileAnOldHandleLivesOn)
{
    static char objects[200];
    ResourceLocker::Handle old = ResourceLocker::lock(&objects[0]);
    std::weak_ptr<std::mutex> oldMutex = old;
    ResourceLocker::unlock(old);
    // Fill the registry beyond the threshold so that unused entries are pruned.
    for (int i = 1; i < 200; ++i) {
        ResourceLocker::Handle h = ResourceLocker::lock(&objects[i]);
        ResourceLocker::unlock(h);
    }
    EXPECT_LE(ResourceLocker::addressEntryCount(), ResourceLocker::kPruneAbove + 1 + 50);
    // The unused first entry was pruned with its mutex; taking the key again
    // makes a new one.
    EXPECT_TRUE(oldMutex.expired());

    ResourceLocker::Handle kept = ResourceLocker::lock(&objects[199]);
    std::weak_ptr<std::mutex> watch = kept;
    for (int i = 0; i < 199; ++i) {
        ResourceLocker::Handle h = ResourceLocker::lock(&objects[i]);
        ResourceLocker::unlock(h);
    }
    // The held entry survives pruning; the handle keeps its mutex alive.
    EXPECT_FALSE(watch.expired());
    ResourceLocker::unlock(kept);
}

TEST(ResourceLockerTest, EmptyTextKeyLeavesOneEntryHeldByTheRegistry)
{
    const int before = ResourceLocker::textEntryCount();
    ResourceLocker::Handle handle = ResourceLocker::lock(QString());
    std::weak_ptr<std::mutex> watch = handle;
    ResourceLocker::unlock(handle);
    EXPECT_FALSE(watch.expired());
    EXPECT_LE(ResourceLocker::textEntryCount(), before + 1);
    EXPECT_GE(ResourceLocker::textEntryCount(), 1);
}


// A cache held in a function's static and emptied at exit still locks
// the files it writes.
TEST(ResourceLockerTest, StaticDestructorsMayLockAtExit)
{
    QProcess program;
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/FrameworkSystem_LocksAtExit"), QStringList());
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
