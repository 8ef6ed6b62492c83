#include "PoolTaskRunner.h"

#include "RenderParameters.h"
#include "RenderStage.h"
#include "RenderStageTask.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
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
    // levels: the batches below this task's own, counting the innermost.
    NestingTask(std::atomic<int>& innerRuns_, int width_, int levels_ = 1)
        : RenderStageTask(nullptr, nullptr), innerRuns(innerRuns_), width(width_), levels(levels_)
    {
    }
    void Run() override
    {
        std::vector<std::shared_ptr<RenderStageTask>> inner;
        for (int t = 0; t < width; ++t)
            if (levels > 1)
                inner.push_back(std::make_shared<NestingTask>(innerRuns, 5, levels - 1));
            else
                inner.push_back(std::make_shared<CountingTask>(innerRuns, false));
        if (RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), inner).code != BFResult::kSuccess)
            throw std::runtime_error("inner batch failed");
    }
    std::atomic<int>& innerRuns;
    int const width;
    int const levels;
};

// Outer tasks that run middle batches whose tasks run inner batches, with
// the pool capped at each size: no batch may wait for threads that the
// batches around it occupy.
TEST(PoolTaskRunner, TasksMayRunBatchesOfTheirOwn)
{
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const before = pool->maxThreadCount();
    for (int const cap : {1, 2, 8})
    {
        pool->setMaxThreadCount(cap);
        std::atomic<int> innerRuns{0};
        std::vector<std::shared_ptr<RenderStageTask>> tasks;
        for (int t = 0; t < 8; ++t)
            tasks.push_back(std::make_shared<NestingTask>(innerRuns, 4, 2));
        BFResult const result = RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks);
        EXPECT_EQ(result.code, BFResult::kSuccess) << "cap " << cap;
        EXPECT_EQ(innerRuns.load(), 8 * 4 * 5) << "cap " << cap;
    }
    pool->setMaxThreadCount(before);
}

// A map step that lets the task's exception out, and a fold that keeps the
// first failure.
BFResult RunLettingExceptionsOut(const std::shared_ptr<RenderStageTask>& task)
{
    task->Run();
    return BFResult::kSuccess;
}

void KeepFirstFailure(BFResult& accumulated, const BFResult& value)
{
    if (accumulated.code == BFResult::kSuccess)
        accumulated = value;
}

class SlowTask : public CountingTask
{
public:
    using CountingTask::CountingTask;
    void Run() override
    {
        if (!fails)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        CountingTask::Run();
    }
};

TEST(PoolTaskRunner, AnExceptionOutOfAMapStepReachesTheCallerAfterEveryTask)
{
    std::atomic<int> runs{0};
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (int t = 0; t < 24; ++t)
        tasks.push_back(std::make_shared<SlowTask>(runs, t == 0));
    EXPECT_THROW(PoolTaskRunner::Run(tasks, RunLettingExceptionsOut, KeepFirstFailure), std::runtime_error);
    EXPECT_EQ(runs.load(), 24);
    for (auto const& task : tasks)
    {
        EXPECT_EQ(static_cast<CountingTask&>(*task).ownRuns.load(), 1);
        EXPECT_EQ(task.use_count(), 1);
    }
}

// Records which threads run the tasks and how many run at once. The first
// task waits (for at most a few seconds) until a second thread has started
// one, so that the run shows whether workers take part at all.
struct Participation
{
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> started{0};
};

class RecordingTask : public RenderStageTask
{
public:
    explicit RecordingTask(Participation& record_) : RenderStageTask(nullptr, nullptr), record(record_) {}
    void Run() override
    {
        int const now = ++record.running;
        for (int most = record.mostAtOnce.load(); now > most && !record.mostAtOnce.compare_exchange_weak(most, now);)
        {
        }
        {
            std::lock_guard<std::mutex> lock(record.mutex);
            record.threads.insert(std::this_thread::get_id());
        }
        if (record.started++ == 0)
        {
            auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (record.started.load() < 2 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        --record.running;
    }
    Participation& record;
};

TEST(PoolTaskRunner, WorkersTakePartUpToTheGlobalPoolsCap)
{
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const before = pool->maxThreadCount();
    for (int const cap : {1, 3})
    {
        pool->setMaxThreadCount(cap);
        Participation record;
        std::vector<std::shared_ptr<RenderStageTask>> tasks;
        for (int t = 0; t < 48; ++t)
            tasks.push_back(std::make_shared<RecordingTask>(record));
        EXPECT_EQ(RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks).code,
                  BFResult::kSuccess);
        // The calling thread and at most cap workers.
        EXPECT_GE(record.threads.size(), 2u) << "cap " << cap;
        EXPECT_LE(record.threads.size(), size_t(cap) + 1) << "cap " << cap;
        EXPECT_LE(record.mostAtOnce.load(), cap + 1) << "cap " << cap;
    }
    pool->setMaxThreadCount(before);
}

}  // namespace
