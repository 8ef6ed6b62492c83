/*
 * Keeps one running clock per task name: startTask() adds it, and finishTask() removes it and
 * reports the elapsed milliseconds by return value and signal.
 */
#include "TaskTracker.h"

namespace {

bool enabled = false;

} // namespace

TaskTracker* TaskTracker::instance()
{
    static TaskTracker tracker;
    return &tracker;
}

void TaskTracker::setEnabled(bool on)
{
    enabled = on;
}

bool TaskTracker::isEnabled()
{
    return enabled;
}

void TaskTracker::startTask(const QString& task)
{
    if (!enabled || running_.count(task))
        return;
    auto clock = std::make_unique<QElapsedTimer>();
    clock->start();
    running_.emplace(task, std::move(clock));
}

qint64 TaskTracker::finishTask(const QString& task)
{
    if (!enabled)
        return -1;
    auto found = running_.find(task);
    if (found == running_.end())
        return -1;
    const qint64 elapsed = found->second->elapsed();
    // Removed before the signal, so a slot may start the same task anew.
    running_.erase(found);
    emit taskFinished(task, elapsed);
    return elapsed;
}
