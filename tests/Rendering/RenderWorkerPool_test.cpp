#include "RenderWorkerPool.h"

#include "PoolTaskRunner.h"
#include "RenderStageTask.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

// Every test here ends its process: each runs as a death test in a process
// of its own (the pool's shutdown is for good), and ends it with an exit
// code that names the first check that failed, 0 when none did.
namespace {

class ThreadRecordingTask : public RenderStageTask
{
public:
    ThreadRecordingTask() : RenderStageTask(nullptr, nullptr) {}
    void Run() override
    {
        ++runs;
        thread = std::this_thread::get_id();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::atomic<int> runs{0};
    std::thread::id thread;
};

BFResult RunTask(const std::shared_ptr<RenderStageTask>& task)
{
    task->Run();
    return BFResult::kSuccess;
}

void KeepSuccess(BFResult&, const BFResult&) {}

std::vector<std::shared_ptr<RenderStageTask>> MakeTasks(int count)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (int t = 0; t < count; ++t)
        tasks.push_back(std::make_shared<ThreadRecordingTask>());
    return tasks;
}

// The threads of this process that carry the workers' name.
int LiveWorkers()
{
    int count = 0;
    QDir const threads(QStringLiteral("/proc/self/task"));
    for (QString const& id : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile comm(threads.filePath(id + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "lv-render")
            ++count;
    }
    return count;
}

// Nanoseconds on a core of every thread of this process that carries the
// workers' name.
long long WorkersCpuTime()
{
    long long total = 0;
    QDir const threads(QStringLiteral("/proc/self/task"));
    for (QString const& id : threads.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile comm(threads.filePath(id + QStringLiteral("/comm")));
        QFile stat(threads.filePath(id + QStringLiteral("/schedstat")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "lv-render" &&
            stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// Runs one batch; true when every task ran once and, with onCaller, all of
// them on the calling thread.
bool RunBatch(bool onCaller)
{
    auto tasks = MakeTasks(16);
    PoolTaskRunner::Run(tasks, RunTask, KeepSuccess);
    for (auto const& task : tasks)
    {
        auto const& recorded = static_cast<ThreadRecordingTask const&>(*task);
        if (recorded.runs.load() != 1 || (onCaller && recorded.thread != std::this_thread::get_id()))
            return false;
    }
    return true;
}

// Runs batches until workers exist.
bool StartWorkers()
{
    for (int tries = 0; tries < 100 && LiveWorkers() == 0; ++tries)
        if (!RunBatch(false))
            return false;
    return LiveWorkers() > 0;
}

bool WaitForNoWorkers()
{
    auto const giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (LiveWorkers() > 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return LiveWorkers() == 0;
}

class RenderWorkerPoolDeathTest : public ::testing::Test
{
protected:
    void SetUp() override { ::testing::FLAGS_gtest_death_test_style = "threadsafe"; }
};

int ShutdownJoinsAndLeavesTheCallersAlone()
{
    if (!StartWorkers())
        return 1;
    RenderWorkerPool::Shutdown();
    if (!RenderWorkerPool::IsShutDown())
        return 2;
    if (LiveWorkers() != 0)
        return 3;
    RenderWorkerPool::Shutdown();
    if (!RunBatch(true))
        return 4;
    if (LiveWorkers() != 0)
        return 5;
    return 0;
}

TEST_F(RenderWorkerPoolDeathTest, ShutdownJoinsTheWorkersAndLaterBatchesRunOnTheirCallers)
{
    EXPECT_EXIT(std::exit(ShutdownJoinsAndLeavesTheCallersAlone()), ::testing::ExitedWithCode(0), "");
}

int ShutdownBeforeFirstUse()
{
    RenderWorkerPool::Shutdown();
    if (!RunBatch(true))
        return 1;
    if (LiveWorkers() != 0)
        return 2;
    return 0;
}

TEST_F(RenderWorkerPoolDeathTest, AShutdownBeforeFirstUseStartsNoWorkerEver)
{
    EXPECT_EXIT(std::exit(ShutdownBeforeFirstUse()), ::testing::ExitedWithCode(0), "");
}

int ApplicationEndShutsDown()
{
    if (!QCoreApplication::instance())
        return 1;
    if (!StartWorkers())
        return 2;
    delete QCoreApplication::instance();
    if (!RenderWorkerPool::IsShutDown())
        return 3;
    if (LiveWorkers() != 0)
        return 4;
    if (!RunBatch(true))
        return 5;
    return 0;
}

// Ends without the static destructors: what this shows is over when the
// application object is gone, and the offscreen platform leaves a few of
// its objects behind, which a leak checker at exit would count.
TEST_F(RenderWorkerPoolDeathTest, DestroyingTheApplicationJoinsTheWorkers)
{
    EXPECT_EXIT(std::_Exit(ApplicationEndShutsDown()), ::testing::ExitedWithCode(0), "");
}

// The first task that runs on a worker shuts the pool down.
class ShuttingDownTask : public ThreadRecordingTask
{
public:
    explicit ShuttingDownTask(std::atomic<bool>& done_, std::thread::id caller_) : done(done_), caller(caller_) {}
    void Run() override
    {
        ThreadRecordingTask::Run();
        if (std::this_thread::get_id() != caller && !done.exchange(true))
            RenderWorkerPool::Shutdown();
    }
    std::atomic<bool>& done;
    std::thread::id const caller;
};

int ShutdownFromAWorker()
{
    if (!StartWorkers())
        return 1;
    std::atomic<bool> done{false};
    for (int batch = 0; batch < 100 && !done; ++batch)
    {
        std::vector<std::shared_ptr<RenderStageTask>> tasks;
        for (int t = 0; t < 16; ++t)
            tasks.push_back(std::make_shared<ShuttingDownTask>(done, std::this_thread::get_id()));
        PoolTaskRunner::Run(tasks, RunTask, KeepSuccess);
        for (auto const& task : tasks)
            if (static_cast<ThreadRecordingTask const&>(*task).runs.load() != 1)
                return 2;
    }
    if (!done || !RenderWorkerPool::IsShutDown())
        return 3;
    if (!WaitForNoWorkers())
        return 4;
    if (!RunBatch(true))
        return 5;
    return 0;
}

TEST_F(RenderWorkerPoolDeathTest, AShutdownFromATaskOnAWorkerLetsItsBatchFinish)
{
    EXPECT_EXIT(std::exit(ShutdownFromAWorker()), ::testing::ExitedWithCode(0), "");
}

// Batches whose tasks only sleep, with pauses between them: the workers'
// time on a core is then what they spend waiting, which must be next to none.
int IdleWorkersSleep()
{
    if (!StartWorkers())
        return 1;
    int const workers = LiveWorkers();
    long long const before = WorkersCpuTime();
    auto const start = std::chrono::steady_clock::now();
    for (int batch = 0; batch < 60; ++batch)
    {
        if (!RunBatch(false))
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    long long const elapsed =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    // Watching for work between batches would hold each worker on a core
    // for about a third of the time.
    if (WorkersCpuTime() - before > elapsed * workers / 20)
        return 3;
    return 0;
}

TEST_F(RenderWorkerPoolDeathTest, IdleWorkersWaitWithoutHoldingACore)
{
    EXPECT_EXIT(std::exit(IdleWorkersSleep()), ::testing::ExitedWithCode(0), "");
}

// Ending the process with idle workers and no shutdown before: the static
// fallback joins them.
int ExitWithIdleWorkers()
{
    return StartWorkers() ? 0 : 1;
}

TEST_F(RenderWorkerPoolDeathTest, ExitingWithIdleWorkersEndsTheProcessCleanly)
{
    EXPECT_EXIT(std::exit(ExitWithIdleWorkers()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
