#include "FloorDivide.h"

#include <gtest/gtest.h>

TEST(FloorDivide, RoundsTowardMinusInfinity)
{
    struct Case {
        int value, divisor, quotient;
    };
    const Case cases[] = {{0, 16, 0},   {15, 16, 0},   {16, 16, 1},  {-1, 16, -1}, {-16, 16, -1},
                          {-17, 16, -2}, {-3, 2, -2},   {-4, 2, -2},  {7, 1, 7},    {-7, 1, -7}};
    for (const Case& c : cases)
        EXPECT_EQ(floorDivide(c.value, c.divisor), c.quotient) << c.value << " / " << c.divisor;
}
