/*
 * Checks xtransTileStarts against extents on both sides of each step: 22 gives no tile, 23 the
 * first, 1031 the second, 2039 the third.
 */
#include "XTransTileStarts.h"

#include <gtest/gtest.h>

TEST(XTransTileStarts, TilesStartOnlyFrom23PixelsAnd1008Apart)
{
    struct Case
    {
        int extent;
        std::vector<int> starts;
    };
    const Case cases[] = {
        {0, {}},          {22, {}},          {23, {3}},
        {1030, {3}},      {1031, {3, 1011}}, {2038, {3, 1011}},
        {2039, {3, 1011, 2019}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xtransTileStarts(c.extent), c.starts) << "extent " << c.extent;
}
