#pragma once

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "BFResult.h"
#include "CombineResults.h"
#include "PoolWorkQueue.h"
#include "ProcessTask.h"
#include "RenderStageTask.h"

namespace amplon {

// One stage's tasks running on Qt's global thread pool: workers take the next
// task from a shared queue, run it (ProcessTask) and fold its result in
// (CombineResults) one at a time, in the order they finish. The queue, the
// result and the count of finished tasks are kept under one std::mutex, so
// that the hand-offs between the waiting thread and the workers are ordered
// in ways ThreadSanitizer sees (it cannot see inside Qt's pool), as is the
// hand-over of the workers themselves (PoolWorkQueue).
template <typename T>
class StageTaskRun : public std::enable_shared_from_this<StageTaskRun<T>>
{
public:
    using Tasks = std::vector<std::shared_ptr<RenderStageTask<T>>>;

    explicit StageTaskRun(Tasks stageTasks) : tasks(std::move(stageTasks)) {}

    // Starts as many workers as there are tasks, at most as many as the pool
    // runs at once and, unless 0, at most atOnce.
    void Start(size_t atOnce = 0)
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        size_t workers = std::min(tasks.size(), size_t(std::max(pool->maxThreadCount(), 1)));
        if (atOnce > 0)
            workers = std::min(workers, atOnce);
        auto self = this->shared_from_this();
        for (size_t i = 0; i < workers; ++i)
            PoolWorkQueue::Post([self] { self->Work(); });
    }

    // Waits up to period for the last task; true when all have finished.
    bool WaitFor(std::chrono::milliseconds period)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return finishedAll.wait_for(lock, period, [this] { return done == tasks.size(); });
    }

    BFResult Result()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return result;
    }

    // The tasks are dropped once they have all run (the workers may still
    // hold the run itself for a moment).
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.clear();
        done = 0;
    }

private:
    void Work()
    {
        for (;;)
        {
            std::shared_ptr<RenderStageTask<T>> task;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (next >= tasks.size())
                    return;
                task = tasks[next++];
            }
            BFResult const r = ProcessTask<T>()(task);
            task.reset();
            std::lock_guard<std::mutex> lock(mutex);
            CombineResults(result, r);
            if (++done == tasks.size())
                finishedAll.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable finishedAll;
    Tasks tasks;
    size_t next = 0;
    size_t done = 0;
    BFResult result;
};

} // namespace amplon
