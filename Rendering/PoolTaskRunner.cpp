#include "PoolTaskRunner.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// One call's tasks. Each thread claims tasks until none is left, starting at
// its own share of the list: when one stage after another divides a block
// the same way, a thread then tends to get the part whose input it wrote and
// still has in its cache. The call returns only when every task has finished
// and every helper it queued has left, so nothing of the call outlives it
// (a helper still starting while the process exits would deadlock in Qt's
// static destructors).
class TaskBatch
{
public:
    TaskBatch(std::vector<std::shared_ptr<RenderStageTask>>& tasks_, int participants_,
              PoolTaskRunner::MapFunction map_, PoolTaskRunner::ReduceFunction reduce_)
        : tasks(tasks_.data()),
          count(tasks_.size()),
          participants(static_cast<size_t>(std::max(1, participants_))),
          map(map_),
          reduce(reduce_),
          claimed(new std::atomic<bool>[tasks_.size()])
    {
        for (size_t i = 0; i < count; ++i)
            claimed[i].store(false, std::memory_order_relaxed);
    }

    // slot: 0 for the calling thread, 1.. for the helpers.
    void RunTasks(int slot)
    {
        size_t const first = (static_cast<size_t>(slot) % participants) * count / participants;
        for (size_t k = 0; k < count && HasTasksLeft(); ++k)
        {
            size_t const i = (first + k) % count;
            if (claimed[i].load(std::memory_order_relaxed) || claimed[i].exchange(true, std::memory_order_acq_rel))
                continue;
            taken.fetch_add(1, std::memory_order_relaxed);
            BFResult const r = map(tasks[i]);
            std::lock_guard<std::mutex> lock(mutex);
            reduce(result, r);
            ++finished;
            if (Done())
                allDone.notify_all();
        }
    }

    // Queues one helper on the pool; false when it could not be queued.
    bool StartHelper(QThreadPool& pool, const std::shared_ptr<TaskBatch>& self);

    // Waits for every task, then takes back the helpers that have not
    // started (a task waiting on a full pool must not wait for them) and
    // waits for those that have.
    BFResult WaitForAll(QThreadPool* pool)
    {
        std::unique_lock<std::mutex> lock(mutex);
        allDone.wait(lock, [this] { return finished == count; });
        if (pool)
        {
            for (QRunnable* helper : notStarted)
            {
                if (pool->tryTake(helper))
                {
                    delete helper;
                    --helpersOutstanding;
                }
            }
            notStarted.clear();
        }
        allDone.wait(lock, [this] { return Done(); });
        return result;
    }

    // Body of a helper on a pool thread. Nothing of the batch is touched
    // after HelperLeft: the call may return at once.
    void Serve(int slot, QRunnable* helper)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            auto const it = std::find(notStarted.begin(), notStarted.end(), helper);
            if (it != notStarted.end())
                notStarted.erase(it);
        }
        RunTasks(slot);
        HelperLeft();
    }

private:
    bool HasTasksLeft() const { return taken.load(std::memory_order_relaxed) < count; }
    bool Done() const { return finished == count && helpersOutstanding == 0; }

    void HelperLeft()
    {
        std::lock_guard<std::mutex> lock(mutex);
        --helpersOutstanding;
        if (Done())
            allDone.notify_all();
    }

    std::shared_ptr<RenderStageTask>* const tasks;  // the caller's; read only for a claimed task
    size_t const count;
    size_t const participants;
    PoolTaskRunner::MapFunction const map;
    PoolTaskRunner::ReduceFunction const reduce;
    std::unique_ptr<std::atomic<bool>[]> const claimed;
    std::atomic<size_t> taken{0};
    std::mutex mutex;
    std::condition_variable allDone;
    size_t finished = 0;                  // guarded by mutex
    int helpersQueued = 0;                // guarded by mutex
    int helpersOutstanding = 0;           // queued and not yet left; guarded by mutex
    std::vector<QRunnable*> notStarted;   // queued helpers not yet running; guarded by mutex
    BFResult result{BFResult::kSuccess};  // guarded by mutex
};

// A helper of one batch; the pool deletes it after it has run.
class Helper : public QRunnable
{
public:
    Helper(std::shared_ptr<TaskBatch> batch_, int slot_) : batch(std::move(batch_)), slot(slot_) {}
    void run() override { batch->Serve(slot, this); }

private:
    std::shared_ptr<TaskBatch> const batch;
    int const slot;
};

bool TaskBatch::StartHelper(QThreadPool& pool, const std::shared_ptr<TaskBatch>& self)
{
    std::unique_ptr<Helper> helper;
    {
        std::lock_guard<std::mutex> lock(mutex);
        try
        {
            helper = std::make_unique<Helper>(self, ++helpersQueued);
            notStarted.push_back(helper.get());
        }
        catch (...)
        {
            return false;
        }
        ++helpersOutstanding;
    }
    try
    {
        pool.start(helper.get());
        helper.release();
        return true;
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(mutex);
        notStarted.erase(std::find(notStarted.begin(), notStarted.end(), helper.get()));
        --helpersOutstanding;
        return false;
    }
}

}  // namespace

BFResult PoolTaskRunner::Run(std::vector<std::shared_ptr<RenderStageTask>>& tasks, MapFunction map,
                             ReduceFunction reduce)
{
    BFResult result(BFResult::kSuccess);
    if (tasks.empty())
        return result;
    if (tasks.size() == 1)
    {
        reduce(result, map(tasks.front()));
        return result;
    }

    // Without a pool (at the end of the process) the calling thread runs all.
    QThreadPool* const pool = QThreadPool::globalInstance();
    int const wanted = pool ? std::min(static_cast<int>(tasks.size()) - 1, std::max(1, pool->maxThreadCount())) : 0;
    auto const batch = std::make_shared<TaskBatch>(tasks, wanted + 1, map, reduce);
    for (int h = 0; h < wanted; ++h)
        if (!batch->StartHelper(*pool, batch))
            break;  // no more helpers then; the calling thread runs what is left
    batch->RunTasks(0);
    return batch->WaitForAll(pool);
}
