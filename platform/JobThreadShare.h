#pragma once

#include "PoolWorkerThread.h"

#include <algorithm>

// How many threads the job the current thread runs may split its own work
// onto. A pool that runs several jobs side by side gives each its share of
// the cores, so that a job does not start a team of threads for every core
// while the pool's other threads are busy with jobs of their own. Outside
// such a job a pool's worker keeps its work on itself, and any other thread
// has no limit.
class JobThreadShare
{
public:
    // Sets the current thread's share (at least 1) until the object ends.
    explicit JobThreadShare(int threads);
    ~JobThreadShare();
    JobThreadShare(const JobThreadShare&) = delete;
    JobThreadShare& operator=(const JobThreadShare&) = delete;

    // The share of the job the current thread runs; 0 outside any.
    static int current();
    // threads held to the current share, or to the pool worker's one.
    static int limit(int threads)
    {
        const int share = current();
        return share > 0 ? std::max(1, std::min(threads, share)) : PoolWorkerThread::loopThreads(threads);
    }

private:
    int previous_;
};
