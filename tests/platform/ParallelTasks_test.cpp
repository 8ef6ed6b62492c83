// Independent jobs run at once and waited for.
#include <gtest/gtest.h>

#include "ParallelTasks.h"

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

TEST(ParallelTasks, EveryJobRunsOnceAndRunReturnsWhenAllHaveEnded)
{
    // Zero jobs checks that run returns at once with nothing to wait for.
    for (const int count : {0, 1, 3, 200}) {
        // One counter per job, sized once and never grown, since atomics cannot be moved. A job
        // run twice shows as 2, a lost one as 0.
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        ParallelTasks tasks;
        for (int i = 0; i < count; ++i)
            tasks.add([&runs, i] { ++runs[size_t(i)]; });
        tasks.run();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), 1) << count << " jobs, job " << i;
    }
}

TEST(ParallelTasks, TheFirstAddedFailureReachesTheCallerAfterEveryJob)
{
    // Each job counts itself before it may throw, so 4 means that neither failure kept another job
    // from running.
    std::atomic<int> ended{0};
    ParallelTasks tasks;
    tasks.add([&] { ++ended; });
    tasks.add([&] {
        // Fails late, so that the later job's failure comes first in time.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++ended;
        throw std::runtime_error("second");
    });
    tasks.add([&] {
        ++ended;
        throw std::runtime_error("third");
    });
    tasks.add([&] { ++ended; });
    try {
        tasks.run();
        ADD_FAILURE() << "no failure reached the caller";
    } catch (const std::runtime_error& error) {
        // The job added third throws about 50 ms sooner, yet the failure passed on is chosen by
        // the order of adding.
        EXPECT_STREQ(error.what(), "second");
    }
    EXPECT_EQ(ended.load(), 4);
}

TEST(ParallelTasks, RunsInsideJobsStayWithinTheCores)
{
    // hardware_concurrency may return 0 when the number is unknown; at least one core is assumed.
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    std::atomic<int> busy{0};
    std::atomic<int> most{0};
    std::atomic<int> done{0};
    auto job = [&] {
        const int now = ++busy;
        // Raises most to now unless another thread has already stored more. A failed exchange
        // reloads seen, so the comparison is made afresh each time.
        for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        // Holds the job long enough for others to overlap with it; without this, too many threads
        // might never be seen busy at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --busy;
        ++done;
    };
    // Each of several outer jobs runs a whole run of its own.
    ParallelTasks outer;
    for (int i = 0; i < 8; ++i) {
        outer.add([&] {
            ParallelTasks inner;
            for (int j = 0; j < 2 * cores; ++j)
                inner.add(job);
            inner.run();
        });
    }
    outer.run();
    // With 4 cores that is 8 runs of 8 jobs, 64 in all, of which at most 4 may be busy together.
    EXPECT_EQ(done.load(), 8 * 2 * cores);
    EXPECT_LE(most.load(), cores);
}

} // namespace
