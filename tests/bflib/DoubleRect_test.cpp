/*
 * Checks emptiness, intersection, union, growth, containment and rotation for a rectangle with
 * double coordinates, where a rectangle without width or height counts as empty.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "DoubleRect.h"

TEST(DoubleRect, EmptinessAndIntersection)
{
    EXPECT_TRUE(DoubleRect(1, 1, 1, 2).IsEmpty());
    EXPECT_FALSE(DoubleRect(0, 0, 0.5, 0.5).IsEmpty());
    DoubleRect a(0, 0, 10, 10);
    EXPECT_EQ(a.Intersection(DoubleRect(5, 5, 20, 20)), DoubleRect(5, 5, 10, 10));
    a.Intersect(DoubleRect(10, 0, 20, 10));
    // The two share only the edge x = 10, and the result is the default rectangle, not (10, 0, 10,
    // 10).
    EXPECT_EQ(a, DoubleRect());
}

TEST(DoubleRect, UnionAndGrow)
{
    EXPECT_EQ(DoubleRect().Union(DoubleRect(1, 2, 3, 4)), DoubleRect(1, 2, 3, 4));
    // An empty rectangle has no extent to add, so its position at (9, 9) is ignored.
    EXPECT_EQ(DoubleRect(1, 2, 3, 4).Union(DoubleRect(9, 9, 9, 9)), DoubleRect(1, 2, 3, 4));
    EXPECT_EQ(DoubleRect(0, 0, 1, 1).Union(DoubleRect(2, -1, 3, 0.5)), DoubleRect(0, -1, 3, 1));
    DoubleRect g(0, 0, 1, 1);
    g.GrowToEncompass(Vector2<double>(-1, 5));
    EXPECT_EQ(g, DoubleRect(-1, 0, 1, 5));
    EXPECT_EQ(DoubleRect(0, 0, 1, 1).Expanded(0.5, 1), DoubleRect(-0.5, -1, 1.5, 2));
}

TEST(DoubleRect, InsideIsHalfOpen)
{
    DoubleRect const r(0, 0, 2, 2);
    EXPECT_TRUE(r.Inside(Vector2<double>(0, 0)));
    EXPECT_FALSE(r.Inside(Vector2<double>(2, 1)));
    EXPECT_TRUE(r.Inside(Vector2<float>(1.999f, 1.f)));
    EXPECT_FALSE(r.Inside(Vector2<float>(1.f, 2.f)));
}

TEST(DoubleRect, RotateAndBoundAboutMidpoint)
{
    DoubleRect r(0, 0, 4, 2);
    // The angle is in radians. cos(M_PI / 2) is not exactly 0 in double, hence the small
    // tolerances below.
    r.RotateAndBound(M_PI / 2);
    // Midpoint (2, 1): a 4 x 2 box becomes 2 x 4 about the same centre.
    EXPECT_NEAR(r.left, 1, 1e-12);
    EXPECT_NEAR(r.right, 3, 1e-12);
    EXPECT_NEAR(r.top, -1, 1e-12);
    EXPECT_NEAR(r.bottom, 3, 1e-12);
}
