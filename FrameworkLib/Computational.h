#pragma once

#include <atomic>

struct IntRect;

// Base of the image computations: the thread bookkeeping every parallel row
// loop asks before it starts. The counts are written by whichever thread runs
// a computation, so they are relaxed atomics; no result depends on them.
class Computational
{
public:
    Computational() = default;
    virtual ~Computational() = default;

    Computational(const Computational&) = delete;
    Computational& operator=(const Computational&) = delete;

    // The thread count for a loop over `pixels` pixels: 1 for a request of 1,
    // below `minimumPixels` or under a limit of 1; otherwise the request held
    // to the processor count (a request outside 1..P-1 becomes P) and to the
    // thread limit (0 or less: P).
    int threadsForPixels(int pixels, int requested, int minimumPixels);
    int threadsForArea(const IntRect& area, int requested, int minimumPixels);

    // 0 or less: every processor.
    virtual void setThreadLimit(int limit) { m_threadLimit.store(limit, std::memory_order_relaxed); }
    int threadLimit() const { return m_threadLimit.load(std::memory_order_relaxed); }
    int lastThreadCount() const { return m_lastThreads.load(std::memory_order_relaxed); }

    // omp_get_num_procs() held to 1 .. the global Qt pool's maximum, once per
    // process.
    static int processorCount();

    int computeMode = 2;
    int processorRun = 0;

private:
    std::atomic<int> m_threadLimit{0};
    std::atomic<int> m_requested{0};
    std::atomic<int> m_lastThreads{0};
};
