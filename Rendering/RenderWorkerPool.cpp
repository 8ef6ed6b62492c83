#include "RenderWorkerPool.h"

#include "PoolWorkerThread.h"
#include "RenderTaskBatch.h"

#include <QCoreApplication>

#include <algorithm>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace {

// Far above any thread-count cap of the application's pools.
constexpr int kMaxWorkers = 256;

std::atomic<bool> shutDown{false};
thread_local bool onWorker = false;
std::atomic<RenderWorkerPool*> existing{nullptr};

// The fallback for a process without an application object.
struct ShutdownAtExit
{
    ~ShutdownAtExit() { RenderWorkerPool::Shutdown(); }
};

}  // namespace

RenderWorkerPool& RenderWorkerPool::Instance()
{
    // Never destroyed, so that a batch started while the process ends still
    // finds its locks; only the threads end, in Shutdown.
    static RenderWorkerPool* const pool = [] {
        auto* made = new RenderWorkerPool;
        existing.store(made);
        // The application's destruction is where the program's exit begins:
        // the workers are joined there, before any static is destroyed.
        qAddPostRoutine(&RenderWorkerPool::Shutdown);
        return made;
    }();
    static ShutdownAtExit const atExit;
    return *pool;
}

void RenderWorkerPool::Shutdown()
{
    shutDown.store(true);
    if (RenderWorkerPool* const pool = existing.load())
        pool->Stop();
}

bool RenderWorkerPool::IsShutDown()
{
    return shutDown.load(std::memory_order_acquire);
}

void RenderWorkerPool::Stop()
{
    {
        std::lock_guard<std::mutex> lock(openMutex);
        stopRequested.store(true);
        wake.notify_all();
    }
    std::unique_lock<std::mutex> lock(threadsMutex);
    if (stopped)
    {
        // Another thread is joining the workers. A worker must not wait for
        // that: it is one of those being joined.
        if (!onWorker)
            allJoined.wait(lock, [this] { return joined; });
        return;
    }
    stopped = true;
    std::vector<std::thread> joining;
    joining.swap(workers);
    lock.unlock();
    for (std::thread& worker : joining)
    {
        // A task that ends the process runs on a worker, which cannot join itself.
        if (worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
    lock.lock();
    joined = true;
    allJoined.notify_all();
}

BFResult RenderWorkerPool::Run(RenderTaskBatch& batch, int helpers, int limit)
{
    limit = std::min(std::max(0, limit), kMaxWorkers);
    helpers = std::min(helpers, limit);
    bool opened = false;
    if (helpers > 0 && !stopRequested.load(std::memory_order_relaxed))
    {
        {
            std::lock_guard<std::mutex> lock(openMutex);
            activeLimit = limit;
        }
        if (StartWorkers(limit))
            opened = Open(batch, helpers);
    }
    batch.RunTasks(0);
    if (opened)
    {
        // Every task is claimed: no worker may join any more.
        Close(batch);
        WaitUntilDone(batch);
    }
    return batch.Result();
}

bool RenderWorkerPool::StartWorkers(int wanted)
{
    if (workerCount.load(std::memory_order_acquire) >= wanted)
        return true;
    std::lock_guard<std::mutex> lock(threadsMutex);
    // The flag as well: a Shutdown while the pool was being made did not
    // find it to stop.
    if (stopped || shutDown.load())
        return false;
    while (static_cast<int>(workers.size()) < wanted)
    {
        int const index = static_cast<int>(workers.size());
        try
        {
            workers.emplace_back([this, index] { WorkerLoop(index); });
        }
        catch (...)
        {
            break;  // no more threads: the callers and the workers there are do the work
        }
    }
    workerCount.store(static_cast<int>(workers.size()), std::memory_order_release);
    return !workers.empty();
}

bool RenderWorkerPool::Open(RenderTaskBatch& batch, int helpers)
{
    std::lock_guard<std::mutex> lock(openMutex);
    try
    {
        openBatches.push_back(OpenBatch{&batch, helpers});
    }
    catch (...)
    {
        return false;  // the caller runs the batch alone
    }
    seatsOpen += helpers;
    wake.notify_all();
    return true;
}

void RenderWorkerPool::Close(RenderTaskBatch& batch)
{
    std::lock_guard<std::mutex> lock(openMutex);
    auto const it = std::find_if(openBatches.begin(), openBatches.end(),
                                 [&batch](const OpenBatch& open) { return open.batch == &batch; });
    if (it != openBatches.end())
    {
        seatsOpen -= it->seatsLeft;
        openBatches.erase(it);
    }
}

void RenderWorkerPool::WaitUntilDone(const RenderTaskBatch& batch)
{
    if (batch.IsDone())
        return;
    std::unique_lock<std::mutex> lock(openMutex);
    ++waitingCallers;
    batchDone.wait(lock, [&batch] { return batch.IsDone(); });
    --waitingCallers;
}

RenderTaskBatch* RenderWorkerPool::JoinOpenBatch()
{
    for (OpenBatch& open : openBatches)
    {
        if (open.seatsLeft <= 0)
            continue;
        if (!open.batch->HasTasksLeft())
        {
            // Nothing left to help with: no worker need wake for these seats.
            seatsOpen -= open.seatsLeft;
            open.seatsLeft = 0;
            continue;
        }
        --open.seatsLeft;
        --seatsOpen;
        open.batch->Enter();
        return open.batch;
    }
    return nullptr;
}

bool RenderWorkerPool::HasSeatFor(int index) const
{
    return index < activeLimit && seatsOpen > 0;
}

void RenderWorkerPool::WorkerLoop(int index)
{
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "lv-render");
#endif
    onWorker = true;
    PoolWorkerThread::markCalling();
    std::unique_lock<std::mutex> lock(openMutex);
    for (;;)
    {
        wake.wait(lock, [this, index] { return stopRequested.load() || HasSeatFor(index); });
        if (stopRequested.load())
            return;
        RenderTaskBatch* const batch = JoinOpenBatch();
        if (!batch)
            continue;
        lock.unlock();
        batch->RunTasks(index + 1);
        batch->Leave();
        // The batch may be gone now; only the pool is touched. The caller
        // looks at its batch under the lock, so this notice cannot slip
        // between its look and its sleep.
        lock.lock();
        if (waitingCallers > 0)
            batchDone.notify_all();
    }
}
