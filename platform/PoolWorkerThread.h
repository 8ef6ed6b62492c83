#pragma once

// Whether the calling thread is a worker of a pool that spreads a job's
// pieces over the processors. A parallel loop on such a worker runs on it
// alone: the pool's other workers already keep the processors busy, and a
// team of threads of its own for every worker would only add threads to
// create, switch between and end. A job that knows how many run beside it
// sets its own share instead (JobThreadShare).
class PoolWorkerThread
{
public:
    // For the rest of the calling thread's life.
    static void markCalling();
    static bool isCalling();
    // threads, or 1 on a pool's worker.
    static int loopThreads(int threads);
};
