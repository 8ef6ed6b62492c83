/*
 * Covers the small helpers of the raw pipeline: the noise model, the abort tester that never
 * fires, and two filters that read one buffer and write another. For ClampToCrossRange and
 * DirectionalReestimate the tests mainly fix the limits: which pixels are copied unchanged and
 * which inputs are not processed.
 */
#include "RawPixelUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DummyAbortTester.h"
#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

TEST(NoiseSigma, LevelIsClampedToTheUnitRange)
{
    GainOffsetNoiseModel const m{0.5f, 0.04f};
    EXPECT_FLOAT_EQ(NoiseSigma(m, 2.0f), NoiseSigma(m, 1.0f));
    // Sigma is the root of gain * level + offset. Level -1 counts as 0, giving sqrt(0.04) = 0.2;
    // level 0.5 gives sqrt(0.25 + 0.04).
    EXPECT_FLOAT_EQ(NoiseSigma(m, -1.0f), 0.2f);
    EXPECT_FLOAT_EQ(NoiseSigma(m, 0.5f), std::sqrt(0.29f));
}

TEST(IsBelowNoiseFloor, ComparesRelativeNoiseAtTenPercent)
{
    // With zero gain sigma is 0.1 at every level, so sigma / level crosses ten percent at level 1:
    // 0.101 at 0.99, 0.099 at 1.01.
    GainOffsetNoiseModel const m{0.0f, 0.01f};
    EXPECT_TRUE(IsBelowNoiseFloor(m, 0.99f));
    EXPECT_FALSE(IsBelowNoiseFloor(m, 1.01f));
}

TEST(DummyAbortTester, NeverAborts)
{
    DummyAbortTester t;
    EXPECT_FALSE(t.AbortRequested());
    EXPECT_NO_THROW(t.ThrowIfAbortRequested());
}

TEST(ClampToCrossRange, BrightPixelTakesTheFlatValueAndEdgesPass)
{
    auto s = rawtest::MakeRgb16(5, 5);
    rawtest::Fill16(s, {100, 200, 300});
    rawtest::SetPixel16(s, 2, 2, {9000, 9000, 9000});
    // An outlier on the left edge, which has no neighbour on one side and is therefore copied, not
    // clamped.
    rawtest::SetPixel16(s, 0, 3, {5000, 5000, 5000});
    auto d = rawtest::MakeRgb16(5, 5);
    ClampToCrossRange({}, s, d);
    EXPECT_EQ(Pixel16(d, 2, 2), (Rgb{100, 200, 300}));
    EXPECT_EQ(Pixel16(d, 0, 3), (Rgb{5000, 5000, 5000}));
    EXPECT_EQ(Pixel16(d, 4, 4), (Rgb{100, 200, 300}));
}

TEST(ClampToCrossRange, DestinationOutsideTheSourceIsRefused)
{
    auto s = rawtest::MakeRgb16(3, 3);
    auto d = rawtest::MakeRgb16(4, 4);
    rawtest::Fill16(d, {1, 2, 3});
    // The refusal is silent: no exception, and the destination keeps its fill.
    ClampToCrossRange({}, s, d);
    EXPECT_EQ(Pixel16(d, 3, 3), (Rgb{1, 2, 3}));
}

TEST(DirectionalReestimate, SmallAreasAreOnlyCopied)
{
    // One short side is enough to prevent filtering: the height of 12 would do, the width of 10
    // does not.
    auto s = rawtest::MakeRgb16(10, 12);
    rawtest::FillNoise16(s, 5);
    auto d = rawtest::MakeRgb16(10, 12);
    DirectionalReestimate({}, s, d);
    EXPECT_EQ(rawtest::Samples16(s), rawtest::Samples16(d));
}

TEST(DirectionalReestimate, ElevenSquareChangesOnlyTheCentre)
{
    auto s = rawtest::MakeRgb16(11, 11);
    rawtest::FillNoise16(s, 9, 1000, 60000);
    // The filter needs five pixels on every side, so in an 11 by 11 area only (5, 5) is computed.
    // Its extreme values lie outside the noise around it, so limiting must move channel 0 down and
    // channel 1 up.
    rawtest::SetPixel16(s, 5, 5, {65535, 0, 1234});
    auto d = rawtest::MakeRgb16(11, 11);
    DirectionalReestimate({}, s, d);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            if (x != 5 || y != 5)
            {
                ASSERT_EQ(Pixel16(d, x, y), Pixel16(s, x, y));
            }
    Rgb const c = Pixel16(d, 5, 5);
    EXPECT_LT(c[0], 65535);  // limited to the neighbours' range
    EXPECT_GT(c[1], 0);
    EXPECT_EQ(c[2], 1234);  // channel 2 keeps the copy
}

TEST(DirectionalReestimate, FlatAreaStaysFlat)
{
    auto s = rawtest::MakeRgb16(20, 20);
    rawtest::Fill16(s, {4000, 5000, 6000});
    auto d = rawtest::MakeRgb16(20, 20);
    DirectionalReestimate({}, s, d);
    EXPECT_EQ(rawtest::Samples16(s), rawtest::Samples16(d));
}

TEST(DirectionalReestimate, ByteBuffersAreOnlyCopied)
{
    // At 12 by 12 the area is large enough to filter, so the plain copy is due to the sample size.
    auto s = rawtest::MakeBuffer(IntRect(0, 0, 12, 12), 1);
    rawtest::At8(s, 6, 6, 0) = 200;
    auto d = rawtest::MakeBuffer(IntRect(0, 0, 12, 12), 1);
    DirectionalReestimate({}, s, d);
    EXPECT_EQ(rawtest::At8(d, 6, 6, 0), 200);
}

}  // namespace
