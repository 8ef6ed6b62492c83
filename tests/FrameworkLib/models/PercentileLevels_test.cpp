/*
 * Checks the luminance statistics taken from an image and the haze estimate built on them. Flat
 * test images make the expected figures exact: compute fills the percentile levels, the mean, the
 * thresholds and the clipped and dark fractions, and offset then shifts some of them. The haze
 * test skips compute and sets the levels by hand.
 */
#include "PercentileLevels.h"

#include "AutoAnalysisTools.h"
#include "BFImageBuffer.h"
#include "HazeEstimator.h"

#include <gtest/gtest.h>

namespace {

// Fills the area with one colour. The bottom and right edges are exclusive, so an area of 0, 0,
// 20, 10 has 200 pixels. The three channels lie next to each other, which is why one pointer per
// pixel is enough.
BFImageBufferPtr plane(IntRect const& area, float r, float g, float b)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    auto image = std::make_shared<BFImageBuffer>(org, area, 4);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float* p = TypedSample<float>(*image, x, y, 0);
            p[0] = r, p[1] = g, p[2] = b;
        }
    return image;
}

TEST(PercentileLevels, OneLevelPerBin)
{
    IntRect const area(0, 0, 20, 10);
    PercentileLevels levels;
    ASSERT_TRUE(levels.compute(*plane(area, 15000, 15000, 15000), *plane(area, 15000, 0, 0)));
    // Every pixel falls into the same bin, yet the scan moves on one bin for each level, so level
    // k is 15000 + k rather than 15000 throughout.
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(levels.percentileLevels[k], 15000.0f + float(k)) << k;
    EXPECT_FLOAT_EQ(levels.meanCode, 15000.0f);
    EXPECT_EQ(levels.clippedFraction, 0.0f);
    EXPECT_EQ(levels.darkFraction, 0.0f);
    EXPECT_NEAR(levels.clipThreshold, 20101.633f, 0.01f);
    EXPECT_FLOAT_EQ(levels.darkThreshold, 5250.0f);

    // A shift moves the levels and the mean, so level 3 goes from 15003 to 15503. The clip
    // threshold stays where it was.
    levels.offset(500.0f);
    EXPECT_EQ(levels.percentileLevels[3], 15503.0f);
    EXPECT_FLOAT_EQ(levels.meanCode, 15500.0f);
    EXPECT_NEAR(levels.clipThreshold, 20101.633f, 0.01f);
}

TEST(PercentileLevels, LevelsTheScanDoesNotReachAreTheMaximum)
{
    IntRect const area(0, 0, 10, 10);
    PercentileLevels levels;
    for (float& v : levels.percentileLevels)
        v = -7.0f;  // stale values of an earlier image
    // Luminance at or beyond the top: every level the last bin. Bounds are
    // inclusive: 20101.633 is clipped, 5250 is dark.
    ASSERT_TRUE(levels.compute(*plane(area, 20101.633f, 5250.0f, 100.0f), *plane(area, 30000, 0, 0)));
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(levels.percentileLevels[k], 24000.0f) << k;
    EXPECT_EQ(levels.clippedFraction, 1.0f);
    EXPECT_EQ(levels.darkFraction, 1.0f);
}

TEST(PercentileLevels, HazeIsTheSmallerShare)
{
    AutoAnalysisTools tools;
    // Codes are logarithmic, 1000 to a doubling: 6643.856 below is a factor of 100. With the low
    // level at 0.01 the haze is 0.005, half of it. With the level raised to the mean, half would
    // be 0.5, and the smaller 0.02 wins.
    tools.levels.meanCode = 18000.0f;                             // linear 1.0
    tools.levels.percentileLevels[1] = 18000.0f - 6643.856f;      // linear 0.01
    HazeEstimator haze;
    ASSERT_TRUE(haze.run(tools));
    EXPECT_NEAR(haze.hazeEstimate, 0.005f, 1e-6f);
    tools.levels.percentileLevels[1] = 18000.0f;
    ASSERT_TRUE(haze.run(tools));
    EXPECT_NEAR(haze.hazeEstimate, 0.02f, 1e-6f);
}

}  // namespace
