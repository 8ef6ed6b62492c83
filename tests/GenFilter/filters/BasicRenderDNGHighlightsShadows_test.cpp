// Highlights and shadows curves, with the alternative builders.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BasicRenderDNG.h"
#include "ToneLutPair.h"

namespace
{

// Gain times x, with x taken from the size of the pair. In a table of six entries the step is 0.2,
// so entry 3 is the curve at 0.6.
float LowValue(ToneLutPair const& pair, std::size_t i)
{
    return pair.lowHalf[i] * (float(i) / float(pair.size() - 1));
}
// The same for x from 1 to 2, so entry 0 repeats the position of the last low entry.
float HighValue(ToneLutPair const& pair, std::size_t i)
{
    return pair.highHalf[i] * (1.0f + float(i) / float(pair.size() - 1));
}

// Compares neighbours in the low half; the slack of 1e-6 is there for the rounding of gain times
// x. The high half is not looked at.
void ExpectLowMonotone(ToneLutPair const& pair)
{
    for (std::size_t i = 1; i < pair.size(); ++i)
        ASSERT_GE(LowValue(pair, i), LowValue(pair, i - 1) - 1e-6f) << "entry " << i;
}

// Tests the gains, not the curve values, and starts at entry 0, where a gain formed as output over
// input would divide by zero.
void ExpectFinite(ToneLutPair const& pair)
{
    for (std::size_t i = 0; i < pair.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(pair.lowHalf[i])) << i;
        ASSERT_TRUE(std::isfinite(pair.highHalf[i])) << i;
    }
}

using Builder = void (*)(std::vector<float>&, std::vector<float>&, uint32_t, float, float, float, float);

// The four builders share one signature, so a function pointer selects among them. What l1 to l3
// stand for depends on the builder: the tests pass b, c, d to the highlights and c, d, e to the
// main shadows builder. The pair starts at gain 1, so the result is that builder's curve alone.
ToneLutPair Build(Builder builder, float amount, float l1, float l2, float l3, std::size_t n = 65536)
{
    ToneLutPair pair(n);
    builder(pair.lowHalf, pair.highHalf, uint32_t(n), amount, l1, l2, l3);
    return pair;
}

}  // namespace

TEST(HighlightsDNGLUT, PositiveAmountBrightensUpperMidtones)
{
    // Six entries: x = 0, 0.2, 0.4, 0.6, 0.8, 1.
    ToneLutPair const pair = Build(&BasicRenderDNG::HighlightsDNGLUT, 100.0f, 0.8f, 0.3f, 0.6f, 6);
    // At x = 0.2 the lift is 0.02 and at x = 0.6 it is 0.09, while x = 1 stays at 1.
    EXPECT_NEAR(LowValue(pair, 1), 0.22f, 1e-6f);
    EXPECT_NEAR(LowValue(pair, 3), 0.69f, 1e-6f);
    EXPECT_NEAR(LowValue(pair, 5), 1.0f, 1e-6f);
    EXPECT_EQ(pair.highHalf, std::vector<float>(6, 1.0f));
    // Built again at full length, because six points are too coarse to show a dip between them.
    ExpectLowMonotone(Build(&BasicRenderDNG::HighlightsDNGLUT, 100.0f, 0.8f, 0.3f, 0.6f));
}

// A negative amount pulls x = 1 down to a target set by the levels and carries on above it as a
// straight line, so values over 1 keep their differences instead of being cut.
TEST(HighlightsDNGLUT, NegativeAmountLandsOneOnTheTargetAndContinuesStraight)
{
    struct Case
    {
        float b, c, d;
        float target;
    };
    // The first two targets are 0.95 b, that is 0.76 and 0.475. The third is 0.93 x (0.175 +
    // 0.7125) = 0.825 where 0.95 b would give 0.9025, so the rows cover both forms of the target.
    Case const cases[] = {
        {0.8f, 0.3f, 0.6f, 0.95f * 0.8f},
        {0.5f, 0.6f, 0.4f, 0.95f * 0.5f},
        {0.95f, 0.8f, 0.7f, 0.93f * (0.25f * 0.7f + 0.75f * 0.95f)},
    };
    for (Case const& c : cases)
    {
        ToneLutPair const pair = Build(&BasicRenderDNG::HighlightsDNGLUT, -100.0f, c.b, c.c, c.d);
        // This entry and high entry 0 both stand for x = 1, so together the two checks also prove
        // that the halves join.
        EXPECT_NEAR(LowValue(pair, 65535), c.target, 1e-5f);
        EXPECT_NEAR(HighValue(pair, 0), c.target, 1e-5f);
        // Equal steps above 1: a straight line.
        float const step = HighValue(pair, 20000) - HighValue(pair, 0);
        EXPECT_NEAR(HighValue(pair, 40000) - HighValue(pair, 20000), step, 1e-4f);
        EXPECT_NEAR(HighValue(pair, 60000) - HighValue(pair, 40000), step, 1e-4f);
        ExpectFinite(pair);
    }
}

TEST(HighlightsDNGLUT, NegativeCurveIsContinuousInTheCrossingLevel)
{
    // The exponent meets at B = 0.5 (1.3) and at B = 0.7 (2).
    for (float edge : {0.5f, 0.7f})
    {
        // The two levels differ by 2e-5 and lie on opposite sides of the edge. If the exponent
        // formulas disagreed there, a tiny change of the level would make the picture jump.
        ToneLutPair const below = Build(&BasicRenderDNG::HighlightsDNGLUT, -100.0f, 0.85f, edge - 1e-5f, 0.75f);
        ToneLutPair const above = Build(&BasicRenderDNG::HighlightsDNGLUT, -100.0f, 0.85f, edge + 1e-5f, 0.75f);
        for (std::size_t i = 1; i < 65536; i += 511)
            EXPECT_NEAR(LowValue(below, i), LowValue(above, i), 1e-3f) << edge << " " << i;
    }
}

// A positive amount raises the level c by an offset that is held between c and 2c, so a strong
// setting can neither darken the level nor more than double it.
TEST(ShadowsDNGLUT, PositiveAmountLiftsTheCrossingLevel)
{
    // n is chosen as 1/c + 1 so that entry 1 falls on the level itself: 6 entries for 0.2 and 11
    // for 0.1. No interpolation enters the check.
    struct Case
    {
        float c, d, e;
        std::size_t n;  // x = 1/(n-1) is the level c
        float lifted;
    };
    // The first row gives 0.2 + 0.185 = 0.385, just under its limit of 0.4, and so shows the
    // unlimited formula.
    Case const cases[] = {
        {0.2f, 0.4f, 0.5f, 6, 0.2f + 0.925f * 0.2f},  // e1 0.7: t = -0.1
        {0.1f, 0.5f, 0.9f, 11, 0.2f},                 // limited to 2c
        {0.2f, 0.1f, 0.2f, 6, 0.2f},                  // limited to c
    };
    for (Case const& c : cases)
    {
        ToneLutPair const pair = Build(&BasicRenderDNG::ShadowsDNGLUT, 100.0f, c.c, c.d, c.e, c.n);
        EXPECT_NEAR(LowValue(pair, 1), c.lifted, 1e-5f);
        EXPECT_LE(LowValue(pair, 1), 2.0f * c.c + 1e-6f);
        EXPECT_NEAR(LowValue(pair, c.n - 1), 1.0f, 1e-6f);
        EXPECT_EQ(pair.lowHalf[0], 1.0f);
        EXPECT_EQ(pair.highHalf, std::vector<float>(c.n, 1.0f));
    }
    ToneLutPair const fine = Build(&BasicRenderDNG::ShadowsDNGLUT, 100.0f, 0.1f, 0.3f, 0.5f);
    // Entry 1 is x = 1/65535, the first one above black. A steep start is allowed, but it must not
    // turn black into a visible grey.
    EXPECT_LT(LowValue(fine, 1), 2e-3f);  // 0 goes to (nearly) 0
    ExpectLowMonotone(fine);
}

TEST(ShadowsDNGLUT, NegativeAmountDeepensWithAPowerToe)
{
    // k = 0.2 c + 0.8 d = 0.2 with c = 0.2, d = 0.2; Y(k) = 0.8 k.
    ToneLutPair const pair = Build(&BasicRenderDNG::ShadowsDNGLUT, -100.0f, 0.2f, 0.2f, 0.5f, 6);
    // Entry 1 is x = 0.2, which is k itself, so the expected value is 0.8 x 0.2 = 0.16.
    EXPECT_NEAR(LowValue(pair, 1), 0.16f, 1e-6f);
    EXPECT_NEAR(LowValue(pair, 5), 1.0f, 1e-6f);
    EXPECT_EQ(pair.highHalf, std::vector<float>(6, 1.0f));
    ExpectLowMonotone(Build(&BasicRenderDNG::ShadowsDNGLUT, -70.0f, 0.15f, 0.25f, 0.5f));
}

TEST(HighlightsDNGLUTAlt, LowLevelsGiveFiniteGains)
{
    // d below 0.1 would raise a negative number to the power 0.3.
    ToneLutPair const pair = Build(&BasicRenderDNG::HighlightsDNGLUTAlt, 80.0f, 0.5f, 0.03f, 0.05f);
    ExpectFinite(pair);
    // With d = 0.1 both builders agree.
    ToneLutPair const alt = Build(&BasicRenderDNG::HighlightsDNGLUTAlt, 80.0f, 0.5f, 0.05f, 0.1f);
    ToneLutPair const main = Build(&BasicRenderDNG::HighlightsDNGLUT, 80.0f, 0.5f, 0.05f, 0.1f);
    EXPECT_EQ(alt.lowHalf, main.lowHalf);
}

TEST(HighlightsDNGLUTAlt, NegativeAmountFollowsItsSegments)
{
    // b' = 0.8, s = 0.2, l = 0.84, m = 0.6, k = 0.5, g = 0.5, t = 0.4,
    // u = 0.45, q = 0.39, v = 1.5 q / 0.2 = 2.925.
    ToneLutPair const pair = Build(&BasicRenderDNG::HighlightsDNGLUTAlt, -100.0f, 0.8f, 0.6f, 0.4f, 11);
    // Entry 5 is x = 0.5, the end of the first segment: 0.8 x 0.5 = 0.4.
    EXPECT_NEAR(LowValue(pair, 5), 0.4f, 1e-6f);   // 0.8 w at k
    EXPECT_NEAR(LowValue(pair, 6), 0.45f, 1e-6f);  // u at m
    // x = 0.7 is halfway from m = 0.6 to b' = 0.8, and the rise is quadratic: 0.5 squared is 0.25
    // of q, giving 0.5475. At b' the whole q is added, 0.45 + 0.39 = 0.84, which is l.
    EXPECT_NEAR(LowValue(pair, 7), 0.45f + 0.39f * 0.25f, 1e-6f);
    EXPECT_NEAR(LowValue(pair, 8), 0.84f, 1e-6f);  // l at b'
    // The last low entry reaches 0.84 + 0.585 = 1.425, while the first high entry is 0.84. Both
    // are pinned so that a change to either side of the step is noticed.
    EXPECT_NEAR(LowValue(pair, 10), 0.84f + 2.925f * 0.2f, 1e-5f);
    // Above 1 the line l + v (X - 1), which does not meet the low curve at 1.
    EXPECT_NEAR(HighValue(pair, 0), 0.84f, 1e-6f);
    EXPECT_NEAR(HighValue(pair, 10), 0.84f + 2.925f, 1e-5f);
}

// Both signs have to end at 1 and leave the high half at gain 1. The comparison with the main
// builder covers the negative sign alone.
TEST(ShadowsDNGLUTAlt, BuildsFiniteCurvesOnTheLowHalfOnly)
{
    for (float amount : {60.0f, -60.0f})
    {
        ToneLutPair const pair = Build(&BasicRenderDNG::ShadowsDNGLUTAlt, amount, 0.1f, 0.2f, 0.7f);
        ExpectFinite(pair);
        EXPECT_EQ(pair.highHalf, std::vector<float>(65536, 1.0f));
        EXPECT_NEAR(LowValue(pair, 65535), 1.0f, 1e-6f);
    }
    // The negative branch is the main builder's with k from b and c.
    ToneLutPair const alt = Build(&BasicRenderDNG::ShadowsDNGLUTAlt, -60.0f, 0.1f, 0.2f, 0.7f);
    ToneLutPair const main = Build(&BasicRenderDNG::ShadowsDNGLUT, -60.0f, 0.1f, 0.2f, 0.7f);
    // Exact equality, because for these levels both builders must arrive at the same k.
    EXPECT_EQ(alt.lowHalf, main.lowHalf);
}
