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
    // A wider overlap: 512-pixel tiles 480 apart.
    EXPECT_EQ(xtransTileStarts(1003, 512, 32), (std::vector<int>{3, 483, 963}));
    EXPECT_EQ(xtransTileStarts(982, 512, 32), (std::vector<int>{3, 483}));
    // The tile at 491 already reaches the edge: no third one at 979.
    EXPECT_EQ(xtransTileStarts(1006, 512, 24), (std::vector<int>{3, 491}));
}
