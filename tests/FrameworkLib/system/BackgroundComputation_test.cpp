/*
 * Tests computations that run on a thread pool while their finish and clean-up functions come back
 * to the manager's thread as posted events. The tests run no event loop, so they first wait for
 * the pool and then send the posted events themselves. Clean-up is expected once whether a
 * computation finishes, is cancelled or is refused; the finish function is skipped when it is
 * cancelled. BusyPoolTest blocks a one-thread pool so that further computations are certain to
 * stay queued.
 */
#include "BackgroundComputation.h"
#include "BackgroundComputationManager.h"

#include "TestWaiting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

constexpr int kWaitMs = 10000;

// Waits for the pool to run dry, then delivers the queued results.
void finishAll(QThreadPool* pool)
{
    // The wait has to come first: a computation still running has no result posted yet, and
    // sending events now would miss it.
    ASSERT_TRUE(pool->waitForDone(kWaitMs));
    QCoreApplication::sendPostedEvents();
}

TEST(BackgroundComputationTest, ResultIsDeliveredOnTheManagersThreadAfterStart)
{
    // Shared by the two functions: the pool thread writes the value and the finish function reads
    // it later, so it must outlive both.
    auto stored = std::make_shared<int>(0);
    int copied = 0;
    bool cleaned = false;
    QThread* finishedOn = nullptr;

    const int id = BackgroundComputation::start(
        QStringLiteral("BackgroundComputationTest::times"), [stored](int) { *stored = 5 * 2; },
        [&, stored](int) {
            copied = *stored;
            finishedOn = QThread::currentThread();
        },
        [&] { cleaned = true; }, 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(copied, 0); // never before the event loop delivers it

    finishAll(BackgroundComputation::threadPool());
    EXPECT_EQ(copied, 10);
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(finishedOn, BackgroundComputationManager::instance()->thread());
    EXPECT_EQ(BackgroundComputationManager::instance()->describeJobs(), "no jobs");
}

TEST(BackgroundComputationTest, IdentifiersCountUpAndReachTheFunctions)
{
    int computedId = 0;
    int finishedId = 0;
    const int first = BackgroundComputation::start(
        "first", [&](int id) { computedId = id; }, [&](int id) { finishedId = id; }, [] {});
    const int second = BackgroundComputation::start("second", [](int) {}, [](int) {}, [] {});
    EXPECT_GT(first, 0);
    // The counter is shared by all computations, and nothing else starts between these two.
    EXPECT_EQ(second, first + 1);
    finishAll(BackgroundComputation::threadPool());
    EXPECT_EQ(computedId, first);
    EXPECT_EQ(finishedId, first);
}

// A pool of one thread, kept busy by a computation that waits for a gate.
class BusyPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pool.setMaxThreadCount(1);
        blockerId = BackgroundComputation::start(
            &pool, "blocker",
            [this](int) {
                // Tells SetUp that the blocker occupies the pool's only thread. Without that wait
                // a test could still catch it queued, where cancelling behaves differently.
                started.release();
                gate.acquire();
            },
            [this](int) { ++blockerFinished; }, [this] { ++blockerCleaned; });
        ASSERT_TRUE(started.tryAcquire(1, kWaitMs));
    }

    void TearDown() override
    {
        // More permits than the blocker needs, so it gets free whether or not the test has opened
        // the gate. Draining the pool here matters because the blocker uses the semaphores, which
        // are destroyed before `pool`.
        gate.release(10);
        pool.waitForDone(kWaitMs);
        QCoreApplication::sendPostedEvents();
    }

    QThreadPool pool;
    QSemaphore started;
    QSemaphore gate;
    int blockerId = 0;
    int blockerFinished = 0;
    int blockerCleaned = 0;
};

TEST_F(BusyPoolTest, CancellingAQueuedComputationCleansUpAtOnce)
{
    bool computed = false;
    bool finished = false;
    int cleaned = 0;
    const int id = BackgroundComputation::start(
        &pool, "queued", [&](int) { computed = true; }, [&](int) { finished = true; }, [&] { ++cleaned; });
    BackgroundComputation::cancel(id);
    // The computation never began, so its clean-up runs inside cancel, without waiting for an
    // event.
    EXPECT_EQ(cleaned, 1);

    gate.release();
    finishAll(&pool);
    EXPECT_FALSE(computed);
    EXPECT_FALSE(finished);
    EXPECT_EQ(cleaned, 1);
    BackgroundComputation::cancel(id); // already gone: nothing happens
    EXPECT_EQ(cleaned, 1);
}

TEST_F(BusyPoolTest, CancellingARunningComputationSkipsOnlyTheFinish)
{
    // Cancelled twice on purpose; the clean-up must still run only once.
    BackgroundComputation::cancel(blockerId);
    BackgroundComputation::cancel(blockerId);
    // The computation is still at work and may use its data, so the clean-up waits until it is
    // over.
    EXPECT_EQ(blockerCleaned, 0);

    gate.release();
    finishAll(&pool);
    EXPECT_EQ(blockerFinished, 0);
    EXPECT_EQ(blockerCleaned, 1);
}

TEST_F(BusyPoolTest, CancellingADeliveredResultSkipsTheFinish)
{
    gate.release();
    ASSERT_TRUE(pool.waitForDone(kWaitMs)); // result queued, not yet delivered
    BackgroundComputation::cancel(blockerId);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(blockerFinished, 0);
    EXPECT_EQ(blockerCleaned, 1);
}

TEST_F(BusyPoolTest, HigherPriorityStartsFirst)
{
    QStringList order;
    // Queued first but with the lower priority. With a single thread, results are posted in the
    // order the computations ran, so `order` shows which one started first.
    BackgroundComputation::start(&pool, "low", [](int) {}, [&](int) { order << "low"; }, [] {}, 0);
    BackgroundComputation::start(&pool, "high", [](int) {}, [&](int) { order << "high"; }, [] {}, 1);
    gate.release();
    finishAll(&pool);
    EXPECT_EQ(order, (QStringList{"high", "low"}));
}

TEST_F(BusyPoolTest, DescribeJobsNamesThePendingComputations)
{
    const int id = BackgroundComputation::start(&pool, "CachePurger::calculateUsage", [](int) {}, [](int) {}, [] {});
    const QString jobs = BackgroundComputationManager::instance()->describeJobs();
    // The order of the names is not promised, so both are accepted.
    EXPECT_TRUE(jobs == "blocker, CachePurger::calculateUsage" || jobs == "CachePurger::calculateUsage, blocker")
        << jobs.toStdString();
    BackgroundComputation::cancel(id);
    EXPECT_EQ(BackgroundComputationManager::instance()->describeJobs(), "blocker");
}

TEST(BackgroundComputationTest, MissingComputeFunctionIsRefused)
{
    bool cleaned = false;
    // An empty compute function gives the id 0 and no job, yet the clean-up has already run when
    // start returns.
    EXPECT_EQ(BackgroundComputation::start("nothing", {}, [](int) {}, [&] { cleaned = true; }), 0);
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(BackgroundComputationManager::instance()->describeJobs(), "no jobs");

    // Empty finished and clean-up functions are simply skipped.
    std::atomic<bool> computed{false};
    EXPECT_GT(BackgroundComputation::start("bare", [&](int) { computed = true; }, {}, {}), 0);
    finishAll(BackgroundComputation::threadPool());
    EXPECT_TRUE(computed);
}

TEST(BackgroundComputationTest, SharedPoolUsesHalfTheProcessorsFromFourOn)
{
    // The halving rounds down, 5 / 2 = 2, and begins at four, so 4 processors get fewer threads
    // than 3. A count of 0 still gives one thread.
    const struct {
        int processors;
        int threads;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 2}, {5, 2}, {8, 4}, {12, 6}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(BackgroundComputationManager::threadCountFor(c.processors), c.threads) << c.processors;
    EXPECT_EQ(BackgroundComputation::threadPool()->maxThreadCount(),
              BackgroundComputationManager::threadCountFor(QThread::idealThreadCount()));
}

TEST(BackgroundComputationTest, SharedPoolRunsNoMoreThanItsSizeAtOnce)
{
    const int size = BackgroundComputation::threadPool()->maxThreadCount();
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    int finished = 0;
    // Three times the pool's size, so that computations have to queue.
    for (int i = 0; i < 3 * size; ++i) {
        BackgroundComputation::start(
            "load",
            [&](int) {
                const int now = ++running;
                int seen = most.load();
                // Raises `most` to `now` without losing a larger value. A failed exchange reloads
                // `seen`: with now 2 and another thread having stored 3, `seen` becomes 3 and the
                // loop ends.
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                // Keeps each run going long enough for others to overlap with it.
                QThread::msleep(5);
                --running;
            },
            [&](int) { ++finished; }, [] {});
    }
    finishAll(BackgroundComputation::threadPool());
    EXPECT_EQ(finished, 3 * size);
    EXPECT_LE(most.load(), size);
    // Only 1 is certain from below, since the scheduler need not let the runs overlap.
    EXPECT_GE(most.load(), 1);
}

} // namespace
