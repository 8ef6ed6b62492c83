#include "PoolTaskRunner.h"

#include "RenderParameters.h"
#include "RenderStage.h"
#include "RenderStageTask.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

class CountingTask : public RenderStageTask
{
public:
    CountingTask(std::atomic<int>& runs_, bool fails_) : RenderStageTask(nullptr, nullptr), runs(runs_), fails(fails_)
    {
    }
    void Run() override
    {
        ++runs;
        ++ownRuns;
        if (fails)
            throw std::runtime_error("failed");
    }
    std::atomic<int>& runs;
    std::atomic<int> ownRuns{0};
    bool const fails;
};

// Counts every task of a batch, runs a number of batches back to back (so
// that waiting pool threads take the later ones), and checks that every task
// ran exactly once and the fold saw the failing one.
void RunBatches(int batches, int tasksPerBatch)
{
    for (int b = 0; b < batches; ++b)
    {
        std::atomic<int> runs{0};
        std::vector<std::shared_ptr<RenderStageTask>> tasks;
        for (int t = 0; t < tasksPerBatch; ++t)
            tasks.push_back(std::make_shared<CountingTask>(runs, t == b % tasksPerBatch));
        BFResult const result = RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks);
        ASSERT_EQ(result.code, BFResult::kFailure);
        ASSERT_EQ(runs.load(), tasksPerBatch);
        for (auto const& task : tasks)
        {
            ASSERT_EQ(static_cast<CountingTask&>(*task).ownRuns.load(), 1);
            // Nothing but the caller's list holds a task after the call.
            ASSERT_EQ(task.use_count(), 1);
        }
    }
}

TEST(PoolTaskRunner, EveryTaskRunsOnceInBatchAfterBatch)
{
    RunBatches(200, 9);
    RunBatches(20, 64);
}

TEST(PoolTaskRunner, CallersOnSeveralThreadsShareThePool)
{
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([] { RunBatches(50, 12); });
    for (auto& caller : callers)
        caller.join();
}

// A task that runs a batch of its own, as a stage that calls ProcessTasks
// from a task would.
class NestingTask : public RenderStageTask
{
public:
    explicit NestingTask(std::atomic<int>& innerRuns_) : RenderStageTask(nullptr, nullptr), innerRuns(innerRuns_) {}
    void Run() override
    {
        std::vector<std::shared_ptr<RenderStageTask>> inner;
        for (int t = 0; t < 5; ++t)
            inner.push_back(std::make_shared<CountingTask>(innerRuns, false));
        if (RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), inner).code != BFResult::kSuccess)
            throw std::runtime_error("inner batch failed");
    }
    std::atomic<int>& innerRuns;
};

TEST(PoolTaskRunner, TasksMayRunBatchesOfTheirOwn)
{
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const before = pool->maxThreadCount();
    // A small pool: the nested batches must not wait for threads that the
    // outer batch occupies.
    pool->setMaxThreadCount(2);
    std::atomic<int> innerRuns{0};
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (int t = 0; t < 8; ++t)
        tasks.push_back(std::make_shared<NestingTask>(innerRuns));
    BFResult const result = RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks);
    pool->setMaxThreadCount(before);
    EXPECT_EQ(result.code, BFResult::kSuccess);
    EXPECT_EQ(innerRuns.load(), 8 * 5);
}

}  // namespace
