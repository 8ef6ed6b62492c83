/*
 * Checks a stopwatch against a clock that the tests advance by hand, so elapsed times are exact
 * and nothing sleeps. Spans between Start and Stop add up, while a Start on a running watch or a
 * Reset begins again from zero.
 */
#include "Stopwatch.h"

#include <gtest/gtest.h>

namespace
{
class StopwatchTest : public ::testing::Test
{
protected:
    uint64_t now = 1000000000u; // nanoseconds
    // The lambda reads now afresh on each call, so changing the member moves the watch's clock.
    Stopwatch watch{[this] { return now; }};

    void AdvanceMs(uint64_t ms) { now += ms * 1000000u; }
};

TEST_F(StopwatchTest, StartStopSpansAddUp)
{
    watch.Start();
    AdvanceMs(30);
    watch.Stop();
    AdvanceMs(500); // not counted while stopped
    watch.Start();
    AdvanceMs(20);
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 50u);
}

TEST_F(StopwatchTest, StartingARunningWatchRestartsFromZero)
{
    watch.Start();
    AdvanceMs(30);
    watch.Start();
    AdvanceMs(20);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 20u);
    EXPECT_TRUE(watch.IsRunning());
}

TEST_F(StopwatchTest, StopOnAStoppedWatchChangesNothing)
{
    watch.Start();
    AdvanceMs(30);
    watch.Stop();
    AdvanceMs(40);
    // The second Stop must not add the 40 ms that passed after the first.
    watch.Stop();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 30u);

    Stopwatch fresh([this] { return now; });
    fresh.Stop();
    EXPECT_EQ(fresh.ElapsedMilliseconds(), 0u);
}

TEST_F(StopwatchTest, ResetWhileRunningGoesOnFromNow)
{
    watch.Start();
    AdvanceMs(30);
    // Reset clears the 30 ms but leaves the watch running.
    watch.Reset();
    AdvanceMs(7);
    EXPECT_EQ(watch.ElapsedMilliseconds(), 7u);
    watch.Stop();
    watch.Reset();
    EXPECT_EQ(watch.ElapsedMilliseconds(), 0u);
}

TEST_F(StopwatchTest, MillisecondsAreTruncated)
{
    watch.Start();
    // One nanosecond short of 3 ms, so rounding would give 3.
    now += 2999999u;
    EXPECT_EQ(watch.ElapsedMilliseconds(), 2u);
    EXPECT_EQ(watch.Report("render"), "2 ms - render");
}

TEST(Stopwatch, TimebaseConvertsTicksToNanoseconds)
{
    uint64_t ticks = 0;
    // 125 / 3 nanoseconds per tick.
    Stopwatch watch([&] { return ticks; }, 125, 3);
    watch.Start();
    ticks = 240000;
    watch.Stop();
    // 240000 * 125 / 3 = 10000000 nanoseconds, which is 10 ms.
    EXPECT_EQ(watch.ElapsedMilliseconds(), 240000u * 125u / 3u / 1000000u);
}

TEST(Stopwatch, SteadyClockNeverGoesBack)
{
    Stopwatch watch;
    watch.Start();
    uint64_t const first = watch.ElapsedMilliseconds();
    EXPECT_GE(watch.ElapsedMilliseconds(), first);
}
} // namespace
