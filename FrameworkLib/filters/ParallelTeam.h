#pragma once

#include <atomic>

// The size of one OpenMP team of a filter pass. Filters run inside render
// tasks that already share the processors, so concurrent teams split the
// processors between them instead of each taking all of them, and a pass
// started inside another parallel region runs on its own thread. The team's
// share is held for the object's lifetime.
class ParallelTeam
{
public:
    // requested: the thread count the pass asked for (at least 1).
    explicit ParallelTeam(int requested);
    ~ParallelTeam();

    ParallelTeam(ParallelTeam const&) = delete;
    ParallelTeam& operator=(ParallelTeam const&) = delete;

    int size() const { return m_size; }

    // Ends the idle threads that OpenMP keeps for the calling thread's next
    // region. Every long-lived thread that starts regions keeps such a team
    // of its own, so many of them would hold idle threads by the hundred; a
    // thread calls this when its work is done. Inside a region it does nothing.
    static void releaseIdleThreads();

private:
    int m_size = 1;
    bool m_counted = false;
    static std::atomic<int> s_running;
};
