#include "ResidentBesideLanes.h"

#include <gtest/gtest.h>

namespace {

TEST(ResidentBesideLanes, HoldsTheHighestOfTheLastSecondsAndReadsTheSystemSeldom)
{
    uint64_t resident = 0;
    int reads = 0;
    ResidentBesideLanes beside([&] {
        ++reads;
        return resident;
    });
    const int Hold = ResidentBesideLanes::kHoldMs;
    const int Sample = ResidentBesideLanes::kSampleMs;
    const struct
    {
        int64_t nowMs;
        uint64_t resident;
        uint64_t lanes;
        uint64_t expected;
        int reads;
    } steps[] = {
        {0, 300, 100, 200, 1},
        {Sample - 1, 900, 100, 200, 1},              // not read again yet
        {Sample, 250, 100, 200, 2},                  // lower: the burst's high stays
        {Sample + 100, 700, 100, 600, 3},            // higher: at once
        {Sample + 100 + Hold - Sample, 250, 100, 600, 4}, // still within the hold
        {Sample + 100 + Hold, 250, 100, 150, 5},     // the hold is over
        {Sample + 100 + Hold + Sample, 50, 100, 150, 6},
        {Sample + 100 + 2 * Hold + Sample, 50, 100, 0, 7}, // lanes beyond the reading
    };
    for (const auto& step : steps) {
        resident = step.resident;
        EXPECT_EQ(beside.bytes(step.lanes, step.nowMs), step.expected) << "at " << step.nowMs << " ms";
        EXPECT_EQ(reads, step.reads) << "at " << step.nowMs << " ms";
    }
}

// Rasters the lanes free stay in the heaps until the next trim: the lanes'
// drop is no growth beside them until the hold is over.
TEST(ResidentBesideLanes, LanesThatLetGoOfRastersDoNotGrowWhatIsBesideThem)
{
    uint64_t resident = 0;
    ResidentBesideLanes beside([&] { return resident; });
    const int Hold = ResidentBesideLanes::kHoldMs;
    const int Sample = ResidentBesideLanes::kSampleMs;
    const struct
    {
        int64_t nowMs;
        uint64_t resident;
        uint64_t lanes;
        uint64_t expected;
    } steps[] = {
        {0, 1000, 800, 200},
        {Sample, 1000, 500, 200},             // a pass freed 300, not yet trimmed
        {2 * Sample, 700, 500, 200},          // the trim gave them back
        {Hold + 2 * Sample, 1000, 500, 500}, // the lanes' high is over
    };
    for (const auto& step : steps) {
        resident = step.resident;
        EXPECT_EQ(beside.bytes(step.lanes, step.nowMs), step.expected) << "at " << step.nowMs << " ms";
    }
}

} // namespace
