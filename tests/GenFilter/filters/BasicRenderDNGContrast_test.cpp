// Contrast and blacks-and-whites curves.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "BasicRenderDNG.h"
#include "ToneLutPair.h"

namespace
{

// The tables store gains, not output values. Entry i of the low half stands for x = i / (n - 1),
// and multiplying by x gives the curve's value. At entry 0 the product is 0 whatever finite gain
// is stored, so tests of that gain read the table directly. The pair needs at least two entries.
float LowValue(ToneLutPair const& pair, std::size_t i)
{
    return pair.lowHalf[i] * (float(i) / float(pair.size() - 1));
}
// The high half covers x from 1 to 2. Its first entry stands for x = 1, the same input as the last
// entry of the low half.
float HighValue(ToneLutPair const& pair, std::size_t i)
{
    return pair.highHalf[i] * (1.0f + float(i) / float(pair.size() - 1));
}

// The last low value is carried into the high loop, so a downward jump at x = 1 fails too. The
// slack of 1e-6 allows for rounding in the product of gain and x. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void ExpectMonotone(ToneLutPair const& pair, bool includeHigh)
{
    float previous = LowValue(pair, 0);
    for (std::size_t i = 1; i < pair.size(); ++i)
    {
        float const v = LowValue(pair, i);
        ASSERT_GE(v, previous - 1e-6f) << "low entry " << i;
        previous = v;
    }
    if (!includeHigh)
        return;
    for (std::size_t i = 0; i < pair.size(); ++i)
    {
        float const v = HighValue(pair, i);
        ASSERT_GE(v, previous - 1e-6f) << "high entry " << i;
        previous = v;
    }
}

ToneLutPair Contrast(float amount, float crossing, std::size_t n = 65536)
{
    ToneLutPair pair(n);
    BasicRenderDNG::ContrastDNGLUT(pair.lowHalf, pair.highHalf, uint32_t(n), amount, crossing);
    return pair;
}

}  // namespace

TEST(ContrastDNGLUT, FullContrastKeepsTheCrossingPoint)
{
    // With three entries, x = 0.5 is exactly entry 1. On the full table 0.5 falls between entries
    // 32767 and 32768, so the crossing could not be read directly.
    for (float amount : {100.0f, -100.0f})
    {
        // Three entries: x = 0, 0.5, 1.
        ToneLutPair const coarse = Contrast(amount, 0.5f, 3);
        EXPECT_NEAR(LowValue(coarse, 1), 0.5f, 1e-6f) << amount;
        EXPECT_NEAR(LowValue(coarse, 2), 1.0f, 1e-6f);
        EXPECT_EQ(coarse.lowHalf[0], 1.0f);
        ExpectMonotone(Contrast(amount, 0.5f), true);
    }
}

TEST(ContrastDNGLUT, SlopeAtBlackIsLoweredOrLifted)
{
    // Positive contrast starts with slope 0.2.
    ToneLutPair const positive = Contrast(100.0f, 0.5f);
    EXPECT_NEAR(positive.lowHalf[1], 0.2f, 1e-4f);
    // Negative contrast: the gain 6 - 5 (x/c)^0.0888889 rises towards 6 at black.
    ToneLutPair const negative = Contrast(-100.0f, 0.5f);
    // With c = 0.5, entry 1 has x/c of about 0.00003 and a gain near 4.02, and entry 100 has a
    // gain near 3.01. The small exponent makes the approach to 6 very slow, so the test checks the
    // order and the bound instead of 6 itself.
    EXPECT_GT(negative.lowHalf[1], negative.lowHalf[100]);
    EXPECT_GT(negative.lowHalf[100], 1.0f);
    EXPECT_LT(negative.lowHalf[1], 6.0f);
}

// Above 1 the full curve is flat at 1 and mixes with the line X by the amount. For amount 40 at X
// = 2 the value is 0.4 + 0.6 * 2 = 1.6, so the stored gain is 0.8. The crossing point has no part
// in this half.
TEST(ContrastDNGLUT, PositiveContrastScalesTheHighHalfByTheMixedLine)
{
    for (float amount : {100.0f, 40.0f})
    {
        ToneLutPair const pair = Contrast(amount, 0.3f);
        float const o = amount / 100.0f;
        for (std::size_t i = 0; i < pair.size(); i += 8191)
        {
            float const X = 1.0f + float(i) / 65535.0f;
            EXPECT_FLOAT_EQ(pair.highHalf[i], (o + (1.0f - o) * X) / X);
        }
    }
}

TEST(ContrastDNGLUT, PartialAmountsMixWithTheIdentity)
{
    // Mixing values equals mixing gains, since both sides differ only by the factor x. At half
    // strength each gain lies midway between the full gain and 1.
    ToneLutPair const full = Contrast(-100.0f, 0.4f);
    ToneLutPair const half = Contrast(-50.0f, 0.4f);
    for (std::size_t i = 1; i < full.size(); i += 4097)
        EXPECT_NEAR(LowValue(half, i), 0.5f * LowValue(full, i) + 0.5f * (float(i) / 65535.0f), 1e-6f);
    ExpectMonotone(half, true);
}

TEST(ContrastDNGLUT, RefusesACrossingPointOutsideTheUnitInterval)
{
    ToneLutPair pair(16);
    // NaN makes every ordered comparison false, so a check that only looks for values at or below
    // 0 or at or above 1 would let it through.
    for (float crossing : {0.0f, 1.0f, -0.2f, std::nanf("")})
        EXPECT_THROW(BasicRenderDNG::ContrastDNGLUT(pair.lowHalf, pair.highHalf, 16, 50.0f, crossing),
                     std::invalid_argument);
    // The table still holds its starting ones after four refusals, so the argument is checked
    // before anything is written.
    EXPECT_EQ(pair.lowHalf, std::vector<float>(16, 1.0f));
}

namespace
{

struct BlacksAndWhites
{
    ToneLutPair pair;
    BlacksAndWhitesPoints points;
};

// The pair is taken by value and moved into the result, so a caller's named pair stays unchanged.
// The function edits the tables in place, which lets a test pass in an earlier curve.
BlacksAndWhites Apply(float whites, float blacks, float referenceBlack, float measured, ToneLutPair pair = ToneLutPair())
{
    BlacksAndWhites result{std::move(pair), {}};
    BasicRenderDNG::BlacksAndWhitesDNGLUT(result.pair.lowHalf, result.pair.highHalf, uint32_t(result.pair.size()),
                                          result.points, whites, blacks, referenceBlack, measured);
    return result;
}

}  // namespace

TEST(BlacksAndWhitesDNGLUT, RecordsItsPoints)
{
    struct Case
    {
        float whites, blacks, referenceBlack, measured;
        BlacksAndWhitesPoints expected;
    };
    // The halfway point lies a quarter of the range above black: 0.0375 + 0.25 * 0.5875 = 0.184375
    // in the second case. In the third, the measured 3 counts as 1, so W = 1 + 1 (0.5 - 1) = 0.5.
    // In the last, W = 1 + 1 (0 - 1) = 0 and both points meet at 0, where a real reciprocal would
    // divide by zero.
    Case const cases[] = {
        // Both 0: black at 0, white at 1.
        {0.0f, 0.0f, 0.05f, 0.5f, {0.0f, 0.25f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}},
        // Whites +50 with measured 0.5: W = 1 + 0.5 (0.25 - 1). Blacks -50:
        // K = 0.5 (0.05 + 0.025).
        {50.0f, -50.0f, 0.05f, 0.5f, {0.0375f, 0.0375f + 0.25f * 0.5875f, 0.625f, 0.5875f, 1.0f / 0.5875f, -0.5f, 0.5f}},
        // The measured level is limited to 1.
        {100.0f, 0.0f, 0.0f, 3.0f, {0.0f, 0.125f, 0.5f, 0.5f, 2.0f, 0.0f, 1.0f}},
        // A range of 0 keeps the reciprocal at 1.
        {100.0f, -100.0f, 0.2f, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f}},
    };
    for (Case const& c : cases)
    {
        BlacksAndWhitesPoints const p = Apply(c.whites, c.blacks, c.referenceBlack, c.measured).points;
        EXPECT_NEAR(p.blackPoint, c.expected.blackPoint, 1e-6f);
        EXPECT_NEAR(p.halfwayPoint, c.expected.halfwayPoint, 1e-6f);
        EXPECT_NEAR(p.whitePoint, c.expected.whitePoint, 1e-6f);
        EXPECT_NEAR(p.range, c.expected.range, 1e-6f);
        EXPECT_NEAR(p.rangeReciprocal, c.expected.rangeReciprocal, 1e-5f);
        EXPECT_FLOAT_EQ(p.unitBlack, c.expected.unitBlack);
        EXPECT_FLOAT_EQ(p.unitWhite, c.expected.unitWhite);
    }
}

TEST(BlacksAndWhitesDNGLUT, NeutralSlidersGiveTheIdentityUpToOne)
{
    BlacksAndWhites const result = Apply(0.0f, 0.0f, 0.05f, 0.5f);
    for (std::size_t i = 1; i < result.pair.size(); i += 1023)
        EXPECT_NEAR(LowValue(result.pair, i), float(i) / 65535.0f, 1e-6f);
    // Above 1 the curve is 1.
    EXPECT_NEAR(HighValue(result.pair, 30000), 1.0f, 1e-6f);
}

TEST(BlacksAndWhitesDNGLUT, ClipsBelowTheBlackPointAndAboveTheWhitePoint)
{
    BlacksAndWhites const result = Apply(50.0f, -50.0f, 0.05f, 0.5f);
    float const K = result.points.blackPoint;
    float const W = result.points.whitePoint;
    // With K = 0.0375 and W = 0.625, entries 1 to 2457 lie below black and those from 40960 lie
    // above white. The counters make sure that both branches really ran.
    std::size_t below = 0, above = 0;
    for (std::size_t i = 1; i < result.pair.size(); ++i)
    {
        float const x = float(i) / 65535.0f;
        if (x < K)
        {
            EXPECT_EQ(result.pair.lowHalf[i], 0.0f) << i;
            ++below;
        }
        else if (x > W)
        {
            EXPECT_NEAR(LowValue(result.pair, i), 1.0f, 1e-6f) << i;
            ++above;
        }
    }
    EXPECT_GT(below, 0u);
    EXPECT_GT(above, 0u);
    for (std::size_t i = 0; i < result.pair.size(); i += 997)
        EXPECT_NEAR(HighValue(result.pair, i), 1.0f, 1e-6f);
    ExpectMonotone(result.pair, true);
}

TEST(BlacksAndWhitesDNGLUT, SegmentsMeetAtTheHalfwayPoint)
{
    for (float whites : {-80.0f, 0.0f, 60.0f})
        for (float blacks : {-70.0f, 0.0f, 90.0f})
        {
            BlacksAndWhites const result = Apply(whites, blacks, 0.04f, 0.45f);
            float const H = result.points.halfwayPoint;
            // Entries i and i - 1 enclose H, one on each segment. Both must be close to 0.25, so a
            // gap between the segments would show on one side.
            std::size_t const i = std::size_t(std::ceil(H * 65535.0f));
            EXPECT_NEAR(LowValue(result.pair, i), 0.25f, 2e-4f) << whites << " " << blacks;
            EXPECT_NEAR(LowValue(result.pair, i - 1), 0.25f, 2e-4f);
            ExpectMonotone(result.pair, true);
        }
}

TEST(BlacksAndWhitesDNGLUT, ComposesAfterTheCurveSoFar)
{
    // The pair so far halves every value: the result is F(x/2).
    ToneLutPair halving;
    halving.lowHalf.assign(65536, 0.5f);
    halving.highHalf.assign(65536, 0.5f);
    BlacksAndWhites const composed = Apply(50.0f, -50.0f, 0.05f, 0.5f, halving);
    BlacksAndWhites const direct = Apply(50.0f, -50.0f, 0.05f, 0.5f);
    // The index starts even and moves in even steps, so x/2 falls exactly on entry i/2. For
    // example, entry 2004 is compared with entry 1002 of the direct curve. Applying the steps in
    // the other order would give F(x)/2 instead.
    for (std::size_t i = 2; i < 65536; i += 2 * 1001)
        EXPECT_NEAR(LowValue(composed.pair, i), LowValue(direct.pair, i / 2), 1e-5f);
}
