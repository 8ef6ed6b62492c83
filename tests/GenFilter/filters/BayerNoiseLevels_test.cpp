/*
 * Feeds EstimateBayerNoiseLevels small 16-bit mosaics whose sample sits in channel 0 and checks
 * the three levels it writes. Flat colours must give 1, refused input must leave the levels as
 * they were, and a known spread must come back at about its size.
 */
#include "BayerNoiseLevels.h"

#include <gtest/gtest.h>

#include "RawTestBuffers.h"

namespace {

struct Levels
{
    // No accepted mosaic here gives -1, so finding it afterwards shows that the output was not
    // written.
    float r = -1, g = -1, b = -1;
};

Levels Estimate(BFImageBuffer const& mosaic, CfaPattern const& pattern)
{
    Levels l;
    EstimateBayerNoiseLevels({}, mosaic, pattern, l.r, l.g, l.b);
    return l;
}

TEST(EstimateBayerNoiseLevels, FlatMosaicGivesLevelOne)
{
    auto m = rawtest::MakeRgb16(40, 30);
    rawtest::Fill16(m, {5000, 0, 0});
    Levels const l = Estimate(m, {{0, 1}, {3, 2}});
    EXPECT_EQ(l.r, 1.0f);
    EXPECT_EQ(l.g, 1.0f);
    EXPECT_EQ(l.b, 1.0f);
}

TEST(EstimateBayerNoiseLevels, RejectedPatternsLeaveTheOutputs)
{
    auto m = rawtest::MakeRgb16(40, 30);
    CfaPattern const six(6, std::vector<int32_t>(6, 1));
    // In order: a 6 x 6 pattern, two blues with one green, no red, a short second row, and no
    // rows.
    for (CfaPattern const& p : {six, CfaPattern{{0, 1}, {2, 2}}, CfaPattern{{1, 1}, {3, 2}}, CfaPattern{{0, 1}, {3}},
                                CfaPattern{}})
    {
        Levels const l = Estimate(m, p);
        EXPECT_EQ(l.r, -1.0f);
        EXPECT_EQ(l.g, -1.0f);
        EXPECT_EQ(l.b, -1.0f);
    }
    auto m8 = rawtest::MakeBuffer(IntRect(0, 0, 40, 30), 1);
    EXPECT_EQ(Estimate(m8, {{0, 1}, {1, 2}}).g, -1.0f);
}

TEST(EstimateBayerNoiseLevels, OnlyTheTopLeftCropIsMeasured)
{
    // Noise remains in columns 400-449 and rows 400-419; levels of 1 show that it has no
    // influence.
    auto m = rawtest::MakeRgb16(450, 420);
    rawtest::FillNoise16(m, 31);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x)
            rawtest::At16(m, x, y, 0) = 3000;
    Levels const l = Estimate(m, {{0, 1}, {1, 2}});
    EXPECT_EQ(l.r, 1.0f);
    EXPECT_EQ(l.g, 1.0f);
    EXPECT_EQ(l.b, 1.0f);
}

TEST(EstimateBayerNoiseLevels, NoisyGreenMeasuresItsSpread)
{
    // Greens alternate 1000 +- 50 in a checker of their own; reds and blues flat.
    auto m = rawtest::MakeRgb16(60, 60, 3, 2);
    for (int y = 2; y < 62; ++y)
        for (int x = 3; x < 63; ++x)
        {
            // Colours follow absolute coordinates: the first pixel (3, 2) has an odd sum and is
            // green, although it is the buffer's corner.
            bool const green = (x + y) % 2 == 1;
            int v = 1000;
            if (green)
                v += ((x / 2 + y / 2) % 2 == 0) ? 50 : -50;
            rawtest::At16(m, x, y, 0) = uint16_t(v);
        }
    Levels const l = Estimate(m, {{0, 1}, {1, 2}});
    EXPECT_EQ(l.r, 1.0f);
    EXPECT_EQ(l.b, 1.0f);
    EXPECT_GT(l.g, 40.0f);
    EXPECT_LT(l.g, 60.0f);
}

}  // namespace
