/*
 * Checks outlines built from joined quadratic curves. Containment rests on whether a level ray
 * crosses the outline an odd number of times, so the tests aim rays at joints, level edges and
 * curve tops, where a crossing is easily miscounted. Signed distances are positive inside and
 * negative outside, and one test compares them with a fine polygon. The rest covers how adding or
 * appending curves closes the outline, and scaling along a turned axis.
 */
#include "EdgePolygon.h"
#include "QuadraticBezierConnectedCurveList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Point = QuadraticBezierCurve::Point;

// A control point at the midpoint makes the quadratic curve a straight segment passed at constant
// speed.
QuadraticBezierCurve Straight(Point const& a, Point const& b)
{
    return QuadraticBezierCurve(a, (a + b) * 0.5, b);
}

QuadraticBezierConnectedCurveList Outline(std::vector<Point> const& corners)
{
    QuadraticBezierConnectedCurveList list;
    // The modulo leads the last corner back to the first, which closes the outline.
    for (size_t i = 0; i < corners.size(); ++i)
        list.AddCurve(Straight(corners[i], corners[(i + 1) % corners.size()]));
    return list;
}

QuadraticBezierConnectedCurveList Square()
{
    return Outline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
}

// Four bulging arcs with their joints at (+-10, 0) and (0, +-10).
QuadraticBezierConnectedCurveList RoundedDiamond()
{
    QuadraticBezierConnectedCurveList list;
    list.AddCurve({{10, 0}, {10, 10}, {0, 10}});
    list.AddCurve({{0, 10}, {-10, 10}, {-10, 0}});
    list.AddCurve({{-10, 0}, {-10, -10}, {0, -10}});
    list.AddCurve({{0, -10}, {10, -10}, {10, 0}});
    return list;
}

// The results expected for one inside and one outside point. Mode 1 wants distances inside, 2
// outside, 3 both and 0 neither; an unwanted one comes back as 0.
struct ModeCase
{
    int mode;
    double insideResult;
    double outsideResult;
};

class SignedDistanceMode : public ::testing::TestWithParam<ModeCase>
{
};

TEST_P(SignedDistanceMode, ReturnsADistanceOnlyWhereWanted)
{
    QuadraticBezierConnectedCurveList const square = Square();
    bool inside = false;
    // (5, 4) is 4 above the bottom edge and (-3, 5) is 3 left of the left edge. The inside flag
    // must be right in every mode, even where the distance is 0.
    EXPECT_DOUBLE_EQ(square.SignedDistance({5, 4}, GetParam().mode, inside), GetParam().insideResult);
    EXPECT_TRUE(inside);
    EXPECT_DOUBLE_EQ(square.SignedDistance({-3, 5}, GetParam().mode, inside), GetParam().outsideResult);
    EXPECT_FALSE(inside);
}

INSTANTIATE_TEST_SUITE_P(Modes, SignedDistanceMode,
                         ::testing::Values(ModeCase{0, 0.0, 0.0}, ModeCase{1, 4.0, 0.0}, ModeCase{2, 0.0, -3.0},
                                           ModeCase{3, 4.0, -3.0}));

TEST(QuadraticBezierConnectedCurveList, EmptyListIsOutsideFarAway)
{
    QuadraticBezierConnectedCurveList const empty;
    // Starts as true so that the call has to write the flag.
    bool inside = true;
    EXPECT_EQ(empty.SignedDistance({0, 0}, 3, inside), -1e11);
    EXPECT_FALSE(inside);
}

TEST(QuadraticBezierConnectedCurveList, LevelStraightCurvesAreNeverCrossed)
{
    QuadraticBezierConnectedCurveList const square = Square();
    // Rays running along the bottom and the top edge.
    EXPECT_FALSE(square.Contains({-5, 0}));
    EXPECT_FALSE(square.Contains({-5, 10}));
    EXPECT_FALSE(square.Contains({15, 0}));
    EXPECT_TRUE(square.Contains({5, 5}));
    EXPECT_FALSE(square.Contains({15, 5}));
}

TEST(QuadraticBezierConnectedCurveList, RayThroughAJointCountsItOnce)
{
    // The centre lies level with the joints at (10, 0) and (-10, 0).
    QuadraticBezierConnectedCurveList const diamond = Outline({{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
    bool inside = false;
    // The sides lie on lines such as x + y = 10, which are 10 / sqrt(2) from the centre. Were the
    // joint counted for both of its curves, the count would be even and the centre would pass for
    // outside.
    EXPECT_NEAR(diamond.SignedDistance({0, 0}, 3, inside), 10.0 / std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(diamond.Contains({-12, 0}));
    EXPECT_FALSE(diamond.Contains({12, 0}));

    QuadraticBezierConnectedCurveList const rounded = RoundedDiamond();
    // The arcs bulge to (7.5, 7.5), about 10.6 away, so the joints at distance 10 are nearest.
    EXPECT_NEAR(rounded.SignedDistance({0, 0}, 3, inside), 10.0, 1e-9);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(rounded.Contains({-12, 0}));
}

TEST(QuadraticBezierConnectedCurveList, RayTouchingACurveAtItsTopIsNotACrossing)
{
    // An arch over a straight base; the arch's top is (0, 10).
    QuadraticBezierConnectedCurveList arch;
    arch.AddCurve({{-10, 0}, {0, 20}, {10, 0}});
    arch.AddCurve(Straight({10, 0}, {-10, 0}));
    EXPECT_FALSE(arch.Contains({-20, 10}));
    // Just below the top the ray cuts the arch twice, near x = -0.32 and x = 0.32, so the count is
    // even; (0, 9.99) lies between the two cuts and is inside.
    EXPECT_FALSE(arch.Contains({-20, 9.99}));
    EXPECT_TRUE(arch.Contains({0, 9.99}));
    EXPECT_FALSE(arch.Contains({0, 10.01}));
    EXPECT_FALSE(arch.Contains({-20, 0}));
    EXPECT_TRUE(arch.Contains({5, 5}));
}

TEST(QuadraticBezierConnectedCurveList, InsideAgreesWithAFinePolygon)
{
    QuadraticBezierConnectedCurveList const rounded = RoundedDiamond();
    EdgePolygon<double> polygon;
    for (QuadraticBezierCurve const& curve : rounded.Curves())
        for (int i = 0; i < 2000; ++i)
            polygon.AddPoint(curve.PointAt(i / 2000.0));
    // Repeats the first point to close the polygon.
    polygon.AddPoint(rounded.Curves().front().P0());

    for (int y = -12; y <= 12; ++y)
        for (int x = -12; x <= 12; ++x)
        {
            Point const p(x, y);
            bool inside = false;
            double const distance = rounded.SignedDistance(p, 3, inside);
            // This near to the outline the chords and the true arc may disagree about the side.
            if (std::fabs(distance) < 0.01)
                continue; // on the outline
            EXPECT_EQ(inside, polygon.Contains(p)) << x << ", " << y;
            bool polygonInside = false;
            // With 2000 chords per arc the polygon strays less than 1e-6 from the curve, well
            // within the tolerance.
            EXPECT_NEAR(distance, polygon.SignedDistance(p, polygonInside), 1e-4) << x << ", " << y;
        }
}

TEST(QuadraticBezierConnectedCurveList, AddCurveClosesTheOutlineWithinTenToTheMinusEight)
{
    QuadraticBezierConnectedCurveList list;
    list.AddCurve({{0, 0}, {5, 5}, {10, 0}});
    EXPECT_EQ(list.Curves().front().P0(), Point(0, 0));

    QuadraticBezierConnectedCurveList exact = list;
    exact.AddCurve({{10, 0}, {5, -5}, {1e-8, 0}});
    // A gap of exactly 1e-8 is not closed; the limit itself is excluded.
    EXPECT_EQ(exact.Curves().front().P0(), Point(0, 0));

    QuadraticBezierConnectedCurveList near = list;
    near.AddCurve({{10, 0}, {5, -5}, {1e-9, 0}});
    // Closing moves the first curve's start onto the new end, and the new end stays where it was
    // given.
    EXPECT_EQ(near.Curves().front().P0(), Point(1e-9, 0));
    ASSERT_EQ(near.CurveCount(), 2u);
    EXPECT_EQ(near.Curves().back().P2(), Point(1e-9, 0));
}

TEST(QuadraticBezierConnectedCurveList, AppendCurvesClosesWithinOne)
{
    QuadraticBezierConnectedCurveList base;
    base.AddCurve({{0, 0}, {5, 5}, {10, 0}});

    QuadraticBezierConnectedCurveList halfAway;
    halfAway.AddCurve({{10, 0}, {5, -5}, {0.5, 0}});
    QuadraticBezierConnectedCurveList moved = base;
    moved.AppendCurves(halfAway);
    // The limit here is far wider than in AddCurve: a gap of 0.5 is closed, again by moving the
    // start, while a gap of exactly 1 is left open.
    EXPECT_EQ(moved.Curves().front().P0(), Point(0.5, 0));

    QuadraticBezierConnectedCurveList oneAway;
    oneAway.AddCurve({{10, 0}, {5, -5}, {1.0, 0}});
    QuadraticBezierConnectedCurveList kept = base;
    kept.AppendCurves(oneAway);
    EXPECT_EQ(kept.Curves().front().P0(), Point(0, 0));
    EXPECT_EQ(kept.CurveCount(), 2u);

    QuadraticBezierConnectedCurveList self = base;
    // Appending a list to itself must add only the curve it held before the call, not go on over
    // those just added.
    self.AppendCurves(self);
    EXPECT_EQ(self.CurveCount(), 2u);
}

TEST(QuadraticBezierConnectedCurveList, ScaleAlongAxis)
{
    QuadraticBezierConnectedCurveList list;
    list.AddCurve({{1, 2}, {3, 4}, {5, 6}});

    QuadraticBezierConnectedCurveList upright = list;
    upright.ScaleAlongAxis(2.0, 3.0, 0.0);
    EXPECT_EQ(upright.Curves()[0].P1(), Point(6, 12));

    QuadraticBezierConnectedCurveList turned = list;
    turned.ScaleAlongAxis(2.0, 1.0, M_PI / 2); // stretches along y
    // After the quarter turn the factor 2 acts on y, so (5, 6) becomes (5, 12). The cosine of M_PI
    // / 2 is not exactly 0, hence the tolerance.
    EXPECT_NEAR(turned.Curves()[0].P2().x, 5.0, 1e-12);
    EXPECT_NEAR(turned.Curves()[0].P2().y, 12.0, 1e-12);
}
} // namespace
