/*
 * Checks the three step sizes for integer ranges: a span of 30 or more gets 1, 5 and 15, a shorter
 * one gets 1 throughout, so 0..29 and 0..30 lie on either side of the change.
 */
#include "TestPanel.h"

#include <gtest/gtest.h>

TEST(TestPanel, IntegerSlidersStepFinelyOnlyOverShortRanges)
{
    const struct
    {
        int minimum;
        int maximum;
        std::array<double, 3> steps;
    } cases[] = {
        { -100, 100, { 1, 5, 15 } }, { 0, 3, { 1, 1, 1 } },   { 0, 30, { 1, 5, 15 } },
        { 0, 29, { 1, 1, 1 } },      { -1, 100, { 1, 5, 15 } }, { 0, 0, { 1, 1, 1 } },
        // A span too wide for an int is still wide.
        { INT_MIN, INT_MAX, { 1, 5, 15 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestPanel::intStepSizes(c.minimum, c.maximum), c.steps) << c.minimum << ".." << c.maximum;
}
