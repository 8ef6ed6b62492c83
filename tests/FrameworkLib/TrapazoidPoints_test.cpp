/*
 * Checks four-point trapezoids that weigh a luminance, saturation or hue value and carry values
 * from one trapezoid to another. The points run in the order min, low, high, max: the weight
 * climbs between the first two, is 1 between the middle ones and falls between the last two.
 * Mapping works segment by segment between matching points. Hue first turns the circle so that min
 * sits at 0, then uses the same mapping and turns back.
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
    const LumPoints ramp = lum(0.2f, 0.4f, 0.6f, 0.8f);
    const struct
    {
        // On the slopes the weight is linear: 0.3 gives (0.3 - 0.2) / (0.4 - 0.2) = 0.5.
        float x, expected;
    } cases[] = {{-0.5f, 0.0f}, {0.1f, 0.0f}, {0.3f, 0.5f}, {0.4f, 1.0f}, {0.5f, 1.0f},
                 {0.6f, 1.0f},  {0.7f, 0.5f}, {0.8f, 0.0f}, {1.05f, 0.0f}};
    for (const auto& k : cases)
        EXPECT_NEAR(ramp.membership(k.x), k.expected, 1e-6f) << k.x;

    // A segment without width is a step.
    const LumPoints steps = lum(0.3f, 0.3f, 0.6f, 0.6f);
    EXPECT_EQ(steps.membership(0.2999f), 0.0f);
    EXPECT_EQ(steps.membership(0.3f), 1.0f);
    EXPECT_EQ(steps.membership(0.6f), 1.0f);
    EXPECT_EQ(steps.membership(0.6001f), 0.0f);

    // An inner end on the upper bound holds beyond it; NaN is outside.
    SatPoints open;
    // High and max coincide here as in the steps above, yet 1.5 still weighs 1 where 0.6001
    // weighed 0: the bound makes the difference, not the missing slope.
    open.setPoints(-0.07f, 0.0f, 0.77f, 0.77f);
    EXPECT_EQ(open.membership(0.5f), 1.0f);
    EXPECT_EQ(SatPoints().membership(1.5f), 0.0f);
    EXPECT_EQ(open.membership(1.5f), 1.0f);
    EXPECT_EQ(LumPoints().membership(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(TrapazoidPoints, MapFromSegmentBySegment)
{
    const LumPoints from = lum(0.2f, 0.4f, 0.6f, 0.8f);
    const LumPoints to = lum(0.3f, 0.5f, 0.9f, 1.0f);
    // Bounds and points land on their counterparts, halfway stays halfway.
    EXPECT_NEAR(to.mapFrom(from, false, -0.1f), -0.1f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, false, 0.2f), 0.3f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, false, 0.5f), 0.7f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, false, 0.7f), 0.95f, 1e-6f);
    // Beyond max the last segment runs to the bound 1.1: 0.95 is halfway from 0.8 to 1.1, so it
    // lands halfway from 1.0 to 1.1.
    EXPECT_NEAR(to.mapFrom(from, false, 0.95f), 1.05f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, false, 1.1f), 1.1f, 1e-6f);
    // Reversed: the target's segments in the opposite order.
    EXPECT_NEAR(to.mapFrom(from, true, -0.1f), 1.1f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, true, 0.2f), 1.0f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, true, 0.4f), 0.9f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, true, 0.8f), 0.3f, 1e-6f);
    EXPECT_NEAR(to.mapFrom(from, true, 1.1f), -0.1f, 1e-6f);
    // A source segment without width gives the start of the target's.
    const LumPoints flat = lum(0.4f, 0.4f, 0.6f, 0.8f);
    // Position within a segment is a division by its width, which is 0 here.
    EXPECT_NEAR(to.mapFrom(flat, false, 0.4f), 0.3f, 1e-6f);

    LumPoints wide = lum(-0.1f, -0.05f, 1.0f, 1.1f);
    // Low moves as well: left at -0.05 it would lie below the new min of 0 and break the order of
    // the points.
    wide.clampOuterPoints(0.0f, 1.0f);
    EXPECT_EQ(wide.min(), 0.0f);
    EXPECT_EQ(wide.low(), 0.0f);
    EXPECT_EQ(wide.max(), 1.0f);
}

TEST(HuePoints, AroundTheCircle)
{
    EXPECT_NEAR(HuePoints::wrapped(-0.5f), HuePoints::kTwoPi - 0.5f, 1e-6f);
    EXPECT_NEAR(HuePoints::wrapped(7.0f), 7.0f - HuePoints::kTwoPi, 1e-6f);
    // A full turn stays 2π and doesn't become 0, so the upper end of the hue range survives
    // wrapping.
    EXPECT_EQ(HuePoints::wrapped(HuePoints::kTwoPi), HuePoints::kTwoPi);

    const HuePoints reds = hue(1.0f, 1.5f, 2.0f, 3.0f);
    // Subtracts min from each point: 1, 1.5, 2, 3 become 0, 0.5, 1, 2.
    const HuePoints relative = HuePoints::relativeTo(reds);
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
    const HuePoints relativeMoved = HuePoints::relativeTo(moved);
    // The hue is taken relative to the source's min, mapped, then shifted by the target's min:
    // 1.75 - 1 = 0.75, and 0.75 + 3 = 3.75. For 5.0 the sum is 4 + 3 = 7, which wraps to 7 - 2π.
    EXPECT_NEAR(relativeMoved.mapFromCircular(relative, false, 1.75f, reds.min(), moved.min()), 3.75f, 1e-5f);
    EXPECT_NEAR(relativeMoved.mapFromCircular(relative, false, 5.0f, reds.min(), moved.min()),
                7.0f - HuePoints::kTwoPi, 1e-5f);
}

} // namespace
