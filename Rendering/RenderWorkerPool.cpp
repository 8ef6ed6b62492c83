#include "RenderWorkerPool.h"

#include "RenderTaskBatch.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <pthread.h>
#endif

namespace {

// How long an idle worker watches for the next batch, and a caller for the
// end of its batch, before sleeping: well above the gap between two stages
// of a block, well below anything that shows as load.
constexpr std::chrono::microseconds kWatchTime(1000);
// The first part of a watch spins; after it the thread yields between
// looks, leaving the core to other work.
constexpr std::chrono::microseconds kSpinTime(50);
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

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Polls until seen() holds or kWatchTime has passed; true when it held.
template <typename Condition>
bool Watch(Condition seen)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point const start = Clock::now();
    for (;;)
    {
        for (int look = 0; look < 32; ++look)
        {
            if (seen())
                return true;
            CpuRelax();
        }
        Clock::duration const watched = Clock::now() - start;
        if (watched >= kWatchTime)
            return false;
        if (watched >= kSpinTime)
            std::this_thread::yield();
    }
}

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
    stopRequested.store(true);
    {
        std::lock_guard<std::mutex> lock(sleepMutex);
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
        activeLimit.store(limit, std::memory_order_relaxed);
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
    LockOpenList();
    try
    {
        openBatches.push_back(OpenBatch{&batch, helpers});
    }
    catch (...)
    {
        UnlockOpenList();
        return false;  // the caller runs the batch alone
    }
    seatsOpen.fetch_add(helpers);
    UnlockOpenList();
    // Pairs with the sleeping worker's count-then-look: either it sees the
    // seats or this sees it sleeping.
    if (sleepers.load() > 0)
    {
        std::lock_guard<std::mutex> lock(sleepMutex);
        wake.notify_all();
    }
    return true;
}

void RenderWorkerPool::Close(RenderTaskBatch& batch)
{
    LockOpenList();
    auto const it = std::find_if(openBatches.begin(), openBatches.end(),
                                 [&batch](const OpenBatch& open) { return open.batch == &batch; });
    if (it != openBatches.end())
    {
        seatsOpen.fetch_sub(it->seatsLeft);
        openBatches.erase(it);
    }
    UnlockOpenList();
}

void RenderWorkerPool::WaitUntilDone(const RenderTaskBatch& batch)
{
    if (Watch([&batch] { return batch.IsDone(); }))
        return;
    std::unique_lock<std::mutex> lock(doneMutex);
    waitingCallers.fetch_add(1);
    batchDone.wait(lock, [&batch] { return batch.IsDone(); });
    waitingCallers.fetch_sub(1);
}

RenderTaskBatch* RenderWorkerPool::JoinOpenBatch()
{
    RenderTaskBatch* joined = nullptr;
    LockOpenList();
    for (OpenBatch& open : openBatches)
    {
        if (open.seatsLeft <= 0)
            continue;
        if (!open.batch->HasTasksLeft())
        {
            // Nothing left to help with: watchers need not see seats here.
            seatsOpen.fetch_sub(open.seatsLeft);
            open.seatsLeft = 0;
            continue;
        }
        --open.seatsLeft;
        seatsOpen.fetch_sub(1);
        open.batch->Enter();
        joined = open.batch;
        break;
    }
    UnlockOpenList();
    return joined;
}

bool RenderWorkerPool::HasSeatFor(int index) const
{
    return index < activeLimit.load(std::memory_order_relaxed) && seatsOpen.load() > 0;
}

void RenderWorkerPool::LockOpenList()
{
    for (int tries = 0;; ++tries)
    {
        if (!openListLocked.load(std::memory_order_relaxed) &&
            !openListLocked.exchange(true, std::memory_order_acquire))
            return;
        if (tries < 64)
            CpuRelax();
        else
            std::this_thread::yield();  // the holder may have lost its core
    }
}

void RenderWorkerPool::UnlockOpenList()
{
    openListLocked.store(false, std::memory_order_release);
}

void RenderWorkerPool::WorkerLoop(int index)
{
#if defined(__linux__)
    pthread_setname_np(pthread_self(), "lv-render");
#endif
    onWorker = true;
    while (!stopRequested.load())
    {
        if (HasSeatFor(index))
        {
            if (RenderTaskBatch* const batch = JoinOpenBatch())
            {
                batch->RunTasks(index + 1);
                batch->Leave();
                // The batch may be gone now; only the pool is touched. Pairs
                // with the caller's count-then-look in WaitUntilDone.
                if (waitingCallers.load() > 0)
                {
                    std::lock_guard<std::mutex> lock(doneMutex);
                    batchDone.notify_all();
                }
                continue;
            }
        }
        if (Watch([this, index] { return stopRequested.load(std::memory_order_relaxed) || HasSeatFor(index); }))
            continue;
        std::unique_lock<std::mutex> lock(sleepMutex);
        sleepers.fetch_add(1);
        wake.wait(lock, [this, index] { return stopRequested.load() || HasSeatFor(index); });
        sleepers.fetch_sub(1);
    }
}
