/*
 * Checks the number that bayerLayoutCode gives for the 2 by 2 block of a colour pattern at a
 * position, and the -1 it gives for blocks that are not Bayer.
 */
#include "BayerLayoutCode.h"

#include <gtest/gtest.h>

namespace {

using Pattern = std::vector<std::vector<int>>;

TEST(BayerLayoutCode, CodesOfTheFourPhasesOfRGGB)
{
    // The code spells the block's cells row by row: at (0, 1) the block is
    // green-blue / red-green, at (1, 1) blue-green / green-red.
    Pattern const rggb{{0, 1}, {1, 2}};
    // At (0, 1) the rows are 1 2 and 0 1, hence 1201. At (0, 0) the digits are 0112, and the
    // expected 74 is their octal value, 64 + 8 + 2.
    struct Case
    {
        int x, y, code;
    } const cases[] = {
        {0, 0, 74}, {1, 0, 1021}, {0, 1, 1201}, {1, 1, 2110},
        // The pattern repeats, negative positions included.
        {2, 2, 74}, {3, 0, 1021}, {-1, 0, 1021}, {0, -1, 1201}, {-1, -1, 2110},
    };
    for (auto const& c : cases)
        EXPECT_EQ(bayerLayoutCode(rggb, Vector2<int>(c.x, c.y)), c.code) << c.x << "," << c.y;
}

TEST(BayerLayoutCode, EveryBayerPhaseAtOrigin)
{
    EXPECT_EQ(bayerLayoutCode({{0, 1}, {1, 2}}, Vector2<int>(0, 0)), 74);
    EXPECT_EQ(bayerLayoutCode({{1, 0}, {2, 1}}, Vector2<int>(0, 0)), 1021);
    EXPECT_EQ(bayerLayoutCode({{1, 2}, {0, 1}}, Vector2<int>(0, 0)), 1201);
    EXPECT_EQ(bayerLayoutCode({{2, 1}, {1, 0}}, Vector2<int>(0, 0)), 2110);
}

TEST(BayerLayoutCode, NoGreenDiagonalOrNoPatternIsMinusOne)
{
    // In turn: no green at all, both greens in one row, an empty pattern, and rows of a single
    // cell.
    EXPECT_EQ(bayerLayoutCode({{0, 2}, {2, 0}}, Vector2<int>(0, 0)), -1);
    EXPECT_EQ(bayerLayoutCode({{1, 1}, {0, 2}}, Vector2<int>(0, 0)), -1);
    EXPECT_EQ(bayerLayoutCode({}, Vector2<int>(0, 0)), -1);
    EXPECT_EQ(bayerLayoutCode({{0}, {1}}, Vector2<int>(0, 0)), -1);
}

}  // namespace
