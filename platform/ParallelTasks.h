#pragma once

#include <functional>
#include <vector>

// A handful of independent jobs run at once and waited for. The jobs are
// shared among the caller's thread and helper threads, in the order they were
// added; all runs of the process together keep no more helpers than the
// machine has cores, so a run inside a job of another adds few or none. An exception from a
// job (memory running out) reaches the caller of run() once every job has
// ended; the first one added wins.
class ParallelTasks
{
public:
    void add(std::function<void()> job);
    void run();

private:
    std::vector<std::function<void()>> jobs_;
};
