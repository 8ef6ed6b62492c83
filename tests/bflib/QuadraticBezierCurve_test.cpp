#include "QuadraticBezierCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using Point = QuadraticBezierCurve::Point;

// The true distance, from a dense sampling of the curve.
double SampledDistance(QuadraticBezierCurve const& curve, Point const& q, int samples = 200000)
{
    double best = 1e300;
    for (int i = 0; i <= samples; ++i)
        best = std::min(best, (curve.PointAt(static_cast<double>(i) / samples) - q).Length());
    return best;
}

struct DistanceCase
{
    Point p0, p1, p2, q;
    double distance;
};

class CurveDistance : public ::testing::TestWithParam<DistanceCase>
{
};

TEST_P(CurveDistance, IsTheEuclideanDistance)
{
    DistanceCase const& c = GetParam();
    QuadraticBezierCurve const curve(c.p0, c.p1, c.p2);
    EXPECT_NEAR(curve.Distance(c.q), c.distance, 1e-9);
    bool side = false;
    EXPECT_NEAR(curve.DistanceToPoint(c.q, side), c.distance, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Vectors, CurveDistance,
    ::testing::Values(
        // Straight, control point halfway: beside, past the end, before the start.
        DistanceCase{{0, 0}, {5, 0}, {10, 0}, {3, 4}, 4.0}, DistanceCase{{0, 0}, {5, 0}, {10, 0}, {13, 4}, 5.0},
        DistanceCase{{0, 0}, {5, 0}, {10, 0}, {-3, -4}, 5.0},
        // All three points equal.
        DistanceCase{{2, 2}, {2, 2}, {2, 2}, {5, 6}, 5.0},
        // Symmetric arch: from its base centre the nearest points lie on the
        // flanks (sqrt(75)), not at the vertex or the ends (10).
        DistanceCase{{-10, 0}, {0, 20}, {10, 0}, {0, 0}, std::sqrt(75.0)},
        // From the vertex's centre of curvature the vertex is nearest (5).
        DistanceCase{{-10, 0}, {0, 20}, {10, 0}, {0, 5}, 5.0},
        // A point on the curve.
        DistanceCase{{-10, 0}, {0, 20}, {10, 0}, {0, 10}, 0.0}));

TEST(QuadraticBezierCurve, DistanceMatchesDenseSampling)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    for (int i = 0; i < 300; ++i)
    {
        QuadraticBezierCurve const curve({coordinate(random), coordinate(random)},
                                         {coordinate(random), coordinate(random)},
                                         {coordinate(random), coordinate(random)});
        Point const q(coordinate(random), coordinate(random));
        double const sampled = SampledDistance(curve, q);
        double const computed = curve.Distance(q);
        // The sampled minimum is never below the true one and lies within
        // half a sample step (curve speed <= 2 * 200 here) above it.
        EXPECT_LE(computed, sampled + 1e-9) << "case " << i;
        EXPECT_GE(computed, sampled - 400.0 / 200000) << "case " << i;
    }
}

TEST(QuadraticBezierCurve, NearlyStraightAndLargeCurvesMatchDenseSampling)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    std::uniform_real_distribution<double> tiny(-1e-6, 1e-6);
    for (int i = 0; i < 200; ++i)
    {
        double const scale = i % 2 == 0 ? 1.0 : 100.0;
        Point const p0(coordinate(random) * scale, coordinate(random) * scale);
        Point const p2(coordinate(random) * scale, coordinate(random) * scale);
        Point const p1 = (p0 + p2) * 0.5 + Point(tiny(random), tiny(random)) * scale;
        QuadraticBezierCurve const curve(p0, p1, p2);
        Point const q(coordinate(random) * scale, coordinate(random) * scale);
        double const sampled = SampledDistance(curve, q);
        double const computed = curve.Distance(q);
        EXPECT_LE(computed, sampled + 1e-9 * scale) << "case " << i;
        EXPECT_GE(computed, sampled - 400.0 * scale / 200000) << "case " << i;
    }
}

TEST(QuadraticBezierCurve, SideFlagTellsTheSideOfTheTangent)
{
    // Drawn left to right, arching upward.
    QuadraticBezierCurve const curve({0, 0}, {5, 5}, {10, 0});
    bool left = false;
    EXPECT_NEAR(curve.DistanceToPoint({5, 10}, left), 7.5, 1e-9);
    EXPECT_TRUE(left);
    EXPECT_NEAR(curve.DistanceToPoint({5, 0}, left), 2.5, 1e-9);
    EXPECT_FALSE(left);
}

TEST(QuadraticBezierCurve, PointAtFollowsTheControlPoints)
{
    QuadraticBezierCurve const curve({0, 0}, {5, 5}, {10, 0});
    EXPECT_EQ(curve.PointAt(0.0), Point(0, 0));
    EXPECT_EQ(curve.PointAt(1.0), Point(10, 0));
    EXPECT_EQ(curve.PointAt(0.5), Point(5, 2.5));
}

TEST(QuadraticBezierCurve, CopyOwnsItsPoints)
{
    QuadraticBezierCurve const source({0, 0}, {1, 1}, {2, 0});
    QuadraticBezierCurve copy(source);
    copy.P1() = Point(7, 7);
    copy.ControlPoint(2).x = 9;
    EXPECT_EQ(source.P1(), Point(1, 1));
    EXPECT_EQ(source.P2(), Point(2, 0));
}
} // namespace
