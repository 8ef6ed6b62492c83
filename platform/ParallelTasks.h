#pragma once

#include <functional>
#include <vector>

// A handful of independent jobs run at once and waited for. The jobs are
// shared among at most as many threads as the machine has cores (the caller's
// thread is one of them), in the order they were added. An exception from a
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
