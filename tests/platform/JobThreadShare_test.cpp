// A job's share of the cores: set for its thread only, restored when the job
// ends (jobs may run inside jobs), and what it leaves of a thread count.
#include <gtest/gtest.h>

#include "JobThreadShare.h"

#include <thread>

namespace {

TEST(JobThreadShare, HoldsOnlyTheThreadOfItsJobAndEndsWithIt)
{
    EXPECT_EQ(JobThreadShare::current(), 0);
    EXPECT_EQ(JobThreadShare::limit(8), 8);
    {
        const JobThreadShare outer(4);
        EXPECT_EQ(JobThreadShare::limit(8), 4);
        EXPECT_EQ(JobThreadShare::limit(2), 2);
        {
            // A share below one thread is one thread.
            const JobThreadShare inner(0);
            EXPECT_EQ(JobThreadShare::limit(8), 1);
        }
        EXPECT_EQ(JobThreadShare::limit(8), 4);
        int elsewhere = -1;
        std::thread([&elsewhere] { elsewhere = JobThreadShare::limit(8); }).join();
        EXPECT_EQ(elsewhere, 8);
    }
    EXPECT_EQ(JobThreadShare::limit(8), 8);
}

} // namespace
