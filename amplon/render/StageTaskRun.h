#pragma once

#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "BFResult.h"
#include "CombineResults.h"
#include "PoolWorkQueue.h"
#include "ProcessTask.h"
#include "RenderStageTask.h"

namespace amplon {

// Tasks running on Qt's global thread pool: workers take the first task in
// the list that may start, run it (ProcessTask) and fold its result in
// (CombineResults) one at a time, in the order they finish. A task may start
// once the tasks it runs after (those of the list it names) have ended; one
// whose forerunner failed does not run. The queue, the result and the count of
// finished tasks are kept under one std::mutex, so that the hand-offs
// between the waiting thread and the workers, and from a task to those
// after it, are ordered in ways ThreadSanitizer sees (it cannot see inside
// Qt's pool), as is the hand-over of the workers themselves (PoolWorkQueue).
template <typename T>
class StageTaskRun : public std::enable_shared_from_this<StageTaskRun<T>>
{
public:
    using Tasks = std::vector<std::shared_ptr<RenderStageTask<T>>>;

    explicit StageTaskRun(Tasks stageTasks) : tasks(std::move(stageTasks)), state(tasks.size())
    {
        std::map<RenderStageTask<T> const*, size_t> index;
        for (size_t i = 0; i < tasks.size(); ++i)
            index[tasks[i].get()] = i;
        for (size_t i = 0; i < tasks.size(); ++i)
            // A forerunner outside the list ran before it.
            for (RenderStageTask<T> const* before : tasks[i]->after)
            {
                auto const at = index.find(before);
                if (at != index.end())
                    state[i].after.push_back(at->second);
            }
    }

    // Starts as many workers as there are tasks, at most as many as the pool
    // runs at once.
    void Start()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        size_t const workers = std::min(tasks.size(), size_t(std::max(pool->maxThreadCount(), 1)));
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
        state.clear();
        done = 0;
    }

private:
    enum class Step { waiting, running, ended, failed };

    struct TaskState
    {
        std::vector<size_t> after;
        Step step = Step::waiting;
    };

    void Work()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            if (first >= tasks.size())
                return;
            size_t const i = NextReady();
            if (i == tasks.size())
            {
                // NextReady may have ended the last tasks unrun.
                if (first >= tasks.size())
                    return;
                // Every task left waits on one still running.
                changed.wait(lock);
                continue;
            }
            std::shared_ptr<RenderStageTask<T>> task = tasks[i];
            TaskState& s = state[i];
            s.step = Step::running;
            lock.unlock();
            BFResult const r = ProcessTask<T>()(task);
            task.reset();
            lock.lock();
            CombineResults(result, r);
            Ended(i, r.Succeeded());
        }
    }

    // The first waiting task that may start, tasks.size() if none. Once a
    // task has failed, so has the run: the tasks still waiting end unrun on
    // the way (finished strips would only pile up for a delivery that never
    // comes).
    size_t NextReady()
    {
        for (size_t i = first; i < tasks.size(); ++i)
        {
            TaskState& s = state[i];
            if (s.step != Step::waiting)
                continue;
            if (anyFailed)
            {
                Ended(i, false);
                continue;
            }
            bool ready = true, failed = false;
            for (size_t before : s.after)
            {
                failed = failed || state[before].step == Step::failed;
                ready = ready && state[before].step == Step::ended;
            }
            if (failed)
            {
                Ended(i, false);
                continue;
            }
            if (ready)
                return i;
        }
        return tasks.size();
    }

    void Ended(size_t i, bool succeeded)
    {
        TaskState& s = state[i];
        s.step = succeeded ? Step::ended : Step::failed;
        anyFailed = anyFailed || !succeeded;
        while (first < tasks.size() && state[first].step != Step::waiting)
            ++first;
        changed.notify_all();
        if (++done == tasks.size())
            finishedAll.notify_all();
    }

    std::mutex mutex;
    std::condition_variable finishedAll;
    // A task ended: one waiting on it may start.
    std::condition_variable changed;
    Tasks tasks;
    std::vector<TaskState> state;
    // The first task not yet started.
    size_t first = 0;
    size_t done = 0;
    bool anyFailed = false;
    BFResult result;
};

} // namespace amplon
