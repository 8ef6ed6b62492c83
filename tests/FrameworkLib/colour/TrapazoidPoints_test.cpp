/*
 * Tests four-point trapezoids over luminance, saturation and hue: membership rises from the first
 * point to the second, stays full to the third and falls to the fourth. setPoints comes first and
 * may repair, clamp or wrap its input, so later expectations rest on the stored points, not always
 * on those passed in. Mapping carries a value from one shape to the matching place in another.
 * Hues are in radians on a circle, so their shapes are first normalised to start at 0 and the
 * offsets are handed to mapHue separately.
 */
#include "HuePoints.h"
#include "LumPoints.h"
#include "SatPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

LumPoints lum(float p0, float p1, float p2, float p3)
{
    LumPoints points;
    points.setPoints(p0, p1, p2, p3);
    return points;
}

HuePoints hue(float p0, float p1, float p2, float p3)
{
    HuePoints points;
    points.setPoints(p0, p1, p2, p3);
    return points;
}

TEST(TrapazoidPoints, Membership)
{
    // 0.3 is halfway up the rise and 0.7 halfway down the fall, so both give 0.5.
    const LumPoints ramp = lum(0.2f, 0.4f, 0.6f, 0.8f);
    const struct
    {
        float x, expected;
    } cases[] = {{-0.5f, 0.0f}, {0.1f, 0.0f}, {0.3f, 0.5f}, {0.4f, 1.0f}, {0.5f, 1.0f},
                 {0.6f, 1.0f},  {0.7f, 0.5f}, {0.8f, 0.0f}, {1.05f, 0.0f}};
    for (const auto& k : cases)
        EXPECT_NEAR(ramp.membership(k.x), k.expected, 1e-6f) << k.x;

    // A segment without width is a step; the rise start itself is outside.
    const LumPoints steps = lum(0.3f, 0.3f, 0.6f, 0.6f);
    EXPECT_EQ(steps.membership(0.2999f), 0.0f);
    EXPECT_EQ(steps.membership(0.3f), 0.0f);
    EXPECT_EQ(steps.membership(0.3001f), 1.0f);
    // Unlike the rise start, the full end itself still belongs to the shape.
    EXPECT_EQ(steps.membership(0.6f), 1.0f);
    EXPECT_EQ(steps.membership(0.6001f), 0.0f);

    // A full part reaching the top of the axis holds beyond it; NaN is outside.
    SatPoints open;
    open.setPoints(-0.07f, 0.0f, 0.77f, 0.77f);
    // The full end passed as 0.77 is held at 0.7, the top of the saturation axis; only the outer
    // points may reach 0.77.
    EXPECT_EQ(open.high(), 0.7f);
    EXPECT_EQ(open.membership(0.5f), 1.0f);
    EXPECT_EQ(SatPoints().membership(1.5f), 1.0f);
    // Here the full part stops at 0.8, short of the top, so nothing is held beyond the axis.
    EXPECT_EQ(lum(0.0f, 0.1f, 0.8f, 0.9f).membership(1.5f), 0.0f);
    EXPECT_EQ(open.membership(1.5f), 1.0f);
    // Even the default shape, which restricts nothing, rejects NaN.
    EXPECT_EQ(LumPoints().membership(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(TrapazoidPoints, ClampOuterPoints)
{
    LumPoints wide = lum(-0.1f, -0.05f, 1.0f, 1.1f);
    wide.clampOuterPoints(0.0f, 1.0f);
    EXPECT_EQ(wide.min(), 0.0f);
    EXPECT_EQ(wide.low(), 0.0f);
    EXPECT_EQ(wide.max(), 1.0f);
}

TEST(HuePoints, AroundTheCircle)
{
    EXPECT_NEAR(HuePoints::wrapped(-0.5f), HuePoints::kTwoPi - 0.5f, 1e-6f);
    EXPECT_NEAR(HuePoints::wrapped(7.0f), 7.0f - HuePoints::kTwoPi, 1e-6f);
    // Exactly one full turn is kept and not folded to 0, so the two ends of the hue range stay
    // distinct.
    EXPECT_EQ(HuePoints::wrapped(HuePoints::kTwoPi), HuePoints::kTwoPi);

    const HuePoints reds = hue(1.0f, 1.5f, 2.0f, 3.0f);
    // Normalising subtracts the rise start: 1, 1.5, 2, 3 becomes 0, 0.5, 1, 2.
    const HuePoints relative = HuePoints::normalized(reds);
    EXPECT_EQ(relative.min(), 0.0f);
    EXPECT_NEAR(relative.low(), 0.5f, 1e-6f);
    EXPECT_NEAR(relative.high(), 1.0f, 1e-6f);
    EXPECT_NEAR(relative.max(), 2.0f, 1e-6f);
    EXPECT_NEAR(reds.circularMembership(1.25f), 0.5f, 1e-6f);
    EXPECT_EQ(reds.circularMembership(1.75f), 1.0f);
    EXPECT_NEAR(reds.circularMembership(2.5f), 0.5f, 1e-6f);
    EXPECT_EQ(reds.circularMembership(0.5f), 0.0f);
    EXPECT_EQ(reds.circularMembership(1.75f + HuePoints::kTwoPi), 1.0f);
    EXPECT_EQ(HuePoints().circularMembership(4.0f), 1.0f);

    // The same shape moved by 2 radians maps every hue by 2 radians, past 2π
    // around to the start.
    const HuePoints moved = hue(3.0f, 3.5f, 4.0f, 5.0f);
    const HuePoints relativeMoved = HuePoints::normalized(moved);
    // The method is called on the target shape and given the source. Hue 1.75 is 0.75 past the
    // source start at 1, and adding the target start at 3 gives 3.75.
    EXPECT_NEAR(relativeMoved.mapHue(relative, false, 1.75f, reds.min(), moved.min()), 3.75f, 1e-5f);
    // 5 is 4 past the source start, and 4 + 3 = 7 exceeds a full turn, so 2π is taken off.
    EXPECT_NEAR(relativeMoved.mapHue(relative, false, 5.0f, reds.min(), moved.min()),
                7.0f - HuePoints::kTwoPi, 1e-5f);
}

constexpr float kDegree = HuePoints::kTwoPi / 360.0f;

TEST(TrapazoidPoints, SetPointsRepairsOrderOrWraps)
{
    LumPoints mirrored;
    // The rise start lies above the full start and is reflected about it: 2 * 0.1 - 0.2 = 0. The
    // rise keeps its width of 0.1.
    EXPECT_TRUE(mirrored.setPoints(0.2f, 0.1f, 0.8f, 0.9f));
    EXPECT_FLOAT_EQ(mirrored.riseStart(), 0.0f);
    EXPECT_NEAR(mirrored.riseWidth(), 0.1f, 1e-6f);
    EXPECT_NEAR(mirrored.fullWidth(), 0.7f, 1e-6f);
    EXPECT_NEAR(mirrored.fallWidth(), 0.1f, 1e-6f);
    EXPECT_FALSE(mirrored.isWrapped());

    // An inverted full part: full membership at both ends, the band between
    // them excluded, its rise and fall meeting in the middle.
    LumPoints wrapped;
    // The middle of 0.8 and 0.2 replaces both outer points, so the fall runs from 0.2 to 0.5 and
    // the rise from 0.5 to 0.8. The full width adds both ends: 0.2 + 0.2 = 0.4.
    EXPECT_TRUE(wrapped.setPoints(0.0f, 0.8f, 0.2f, 1.0f));
    EXPECT_TRUE(wrapped.isWrapped());
    EXPECT_FLOAT_EQ(wrapped.riseStart(), 0.5f);
    EXPECT_FLOAT_EQ(wrapped.fallEnd(), 0.5f);
    EXPECT_NEAR(wrapped.fullWidth(), 0.4f, 1e-6f);
    const struct
    {
        float x, expected;
    } cases[] = {{0.1f, 1.0f}, {0.35f, 0.5f}, {0.5f, 0.0f}, {0.65f, 0.5f}, {0.9f, 1.0f}};
    for (const auto &k : cases)
        EXPECT_NEAR(wrapped.membership(k.x), k.expected, 1e-5f) << k.x;

    // Full start and end closer than 1e-4 are only swapped.
    LumPoints swapped;
    EXPECT_TRUE(swapped.setPoints(0.0f, 0.50005f, 0.5f, 1.0f));
    EXPECT_FALSE(swapped.isWrapped());
    EXPECT_FLOAT_EQ(swapped.fullStart(), 0.5f);
    EXPECT_FLOAT_EQ(swapped.fullEnd(), 0.50005f);

    // Values beyond the top count when the full part reaches it; not below the bottom.
    const LumPoints top = lum(-0.1f, 0.0f, 1.0f, 1.1f);
    // The fall from 1.0 to 1.1 would give 0.5 here, but the rule for the top wins. Below the
    // bottom the rise would give 0.9, yet the result is 0.
    EXPECT_EQ(top.membership(1.05f), 1.0f);
    EXPECT_EQ(top.membership(-0.01f), 0.0f);

    EXPECT_FALSE(LumPoints().isRestricting());
    EXPECT_FALSE(SatPoints().isRestricting());
    EXPECT_FALSE(HuePoints().isRestricting());
    // The full part starts at 0.1, so values near the bottom are reduced and the shape does
    // restrict.
    EXPECT_TRUE(lum(0.0f, 0.1f, 1.0f, 1.1f).isRestricting());
}

TEST(TrapazoidPoints, DisplayUnits)
{
    SatPoints sat;
    // Saturation is displayed in percent, so 10 stands for 0.1.
    EXPECT_TRUE(sat.setDisplayPoints(10, 20, 60, 75));
    EXPECT_NEAR(sat.riseStart(), 0.1f, 1e-6f);
    EXPECT_NEAR(sat.fullStart(), 0.2f, 1e-6f);
    EXPECT_NEAR(sat.fullEnd(), 0.6f, 1e-6f);
    EXPECT_NEAR(sat.fallEnd(), 0.75f, 1e-6f);
    // 80 percent exceeds the outer limit, so the fall end is stored as 0.77.
    EXPECT_TRUE(sat.setDisplayPoints(10, 20, 60, 80));
    EXPECT_FLOAT_EQ(sat.fallEnd(), 0.77f);
    double p0 = -20, p1 = 20, p2 = 60, p3 = 75;
    // The arguments are also outputs: they return the points as stored, so -20 comes back as -7
    // while the valid ones keep their values.
    EXPECT_TRUE(sat.updateDisplayPoints(p0, p1, p2, p3));
    EXPECT_NEAR(p0, -7, 1e-4);
    EXPECT_NEAR(p1, 20, 1e-4);
    EXPECT_NEAR(p2, 60, 1e-4);
    EXPECT_NEAR(p3, 75, 1e-4);
    EXPECT_NEAR(HuePoints().displayFactor(), kDegree, 1e-9f);
}

TEST(TrapazoidPoints, SmoothMembership)
{
    // 0.2..0.4..0.6..0.8: the middle is 0.5, the rising w = 0.45 - 0.2.
    const LumPoints ramp = lum(0.2f, 0.4f, 0.6f, 0.8f);
    // The leading 1 selects the smooth form, tanh(4 * (x - 0.2) / w - 2) on the rising side. It
    // runs from tanh(-2) to tanh(2), so results can be negative, unlike the linear membership.
    EXPECT_NEAR(ramp.membership(1, 0.2f), std::tanh(-2.0f), 1e-6f);
    EXPECT_NEAR(ramp.membership(1, 0.45f), std::tanh(2.0f), 1e-5f);
    EXPECT_NEAR(ramp.membership(1, 0.3f), std::tanh(4.0f * 0.1f / 0.25f - 2.0f), 1e-5f);
    EXPECT_NEAR(ramp.membership(1, 0.8f), std::tanh(-2.0f), 1e-6f);
    // With all four points equal there is no width to divide by, and the result is exactly 0.
    EXPECT_EQ(lum(0.5f, 0.5f, 0.5f, 0.5f).smoothMembership(0.5f), 0.0f);
}

TEST(TrapazoidPoints, MapValue)
{
    const LumPoints a = lum(0.2f, 0.4f, 0.6f, 0.8f);
    // Mapping a shape onto itself must change nothing in the rise, the full part, the fall or the
    // tail.
    for (float x : {0.25f, 0.4f, 0.5f, 0.7f, 0.9f})
        EXPECT_NEAR(a.mapValue(a, false, x), x, 1e-6f) << x;
    // The true flag reverses the direction, so the rise start lands on the fall end.
    EXPECT_NEAR(a.mapValue(a, true, 0.2f), 0.8f, 1e-6f);
    EXPECT_NEAR(a.mapValue(a, true, 0.8f), 0.2f, 1e-6f);
    // Head [0, 0.2] onto [0, 0.3]; tail [0.8, 1] onto [1.0, 1] (no width).
    const LumPoints b = lum(0.3f, 0.5f, 0.9f, 1.0f);
    EXPECT_NEAR(b.mapValue(a, false, 0.1f), 0.15f, 1e-6f);
    // The middle of the full part 0.4..0.6 goes to the middle of 0.5..0.9.
    EXPECT_NEAR(b.mapValue(a, false, 0.5f), 0.7f, 1e-6f);
    EXPECT_NEAR(b.mapValue(a, false, 0.9f), 1.0f, 1e-6f);
    // Reversed, halfway up the source rise becomes halfway along the target fall 0.9..1.0, which
    // is 0.95.
    EXPECT_NEAR(b.mapValue(a, true, 0.3f), 0.95f, 1e-6f);
}

TEST(HuePoints, PartAroundZero)
{
    HuePoints reds;
    // A rise start greater than the full start is legal for hues: the shape crosses 0. Spans and
    // offsets count onward from 350 degrees, so the full end at 40 is 50 degrees in and the fall
    // end at 60 is 70.
    EXPECT_TRUE(reds.setPoints(350 * kDegree, 10 * kDegree, 40 * kDegree, 60 * kDegree));
    EXPECT_NEAR(reds.riseStart(), 350 * kDegree, 1e-5f);
    EXPECT_NEAR(reds.fallEnd(), 60 * kDegree, 1e-5f);
    EXPECT_NEAR(reds.riseSpan(), 20 * kDegree, 1e-5f);
    EXPECT_NEAR(reds.fullEndOffset(), 50 * kDegree, 1e-5f);
    EXPECT_NEAR(reds.fallEndOffset(), 70 * kDegree, 1e-5f);
    const struct
    {
        // Hue 0 is 10 degrees into the 20 degree rise, giving 0.5; 55 is 15 degrees into the 20
        // degree fall, leaving 0.25.
        float degrees, expected;
    } cases[] = {{0, 0.5f}, {20, 1.0f}, {55, 0.25f}, {60, 0.0f}, {180, 0.0f}, {345, 0.0f}};
    for (const auto &k : cases)
        EXPECT_NEAR(reds.hueMembership(k.degrees * kDegree), k.expected, 1e-4f) << k.degrees;

    HuePoints all;
    // Points at 0 and 2π describe the whole circle, not an empty part, so both ends must be full.
    EXPECT_TRUE(all.setPoints(0, 0, HuePoints::kTwoPi, HuePoints::kTwoPi));
    EXPECT_EQ(all.riseWidth(), 0.0f);
    EXPECT_FLOAT_EQ(all.fullWidth(), HuePoints::kTwoPi);
    for (float h : {0.0f, 1.0f, 3.0f, 6.0f, HuePoints::kTwoPi})
        EXPECT_EQ(all.hueMembership(h), 1.0f) << h;

    // Normalised, the rise starts at 0; mapping between the normalised
    // curves of a shape and its copy 90 degrees on moves hues by 90 degrees.
    const HuePoints n = HuePoints::normalized(reds);
    EXPECT_EQ(n.riseStart(), 0.0f);
    EXPECT_NEAR(n.fullStart(), 20 * kDegree, 1e-5f);
    EXPECT_NEAR(n.fallEnd(), 70 * kDegree, 1e-5f);
    HuePoints moved;
    moved.setPoints(80 * kDegree, 100 * kDegree, 130 * kDegree, 150 * kDegree);
    const HuePoints m = HuePoints::normalized(moved);
    // Hue 0 is 10 degrees past the start at 350, and 80 + 10 gives 90. 200 lies outside the shape
    // and must shift by the same amount.
    for (float degrees : {0.0f, 20.0f, 55.0f, 200.0f})
        EXPECT_NEAR(m.mapHue(n, false, degrees * kDegree, reds.riseStart(), moved.riseStart()),
                    (degrees + 90) * kDegree, 1e-4f)
            << degrees;
}

} // namespace
