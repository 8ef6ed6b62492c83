/*
 * Checks a line kept as an origin and a direction, for float and for double alike. Axis-aligned
 * lines and a 3-4-5 triangle make the expected numbers easy to derive. In the constructor with a
 * flag the second vector is a direction, and the flag says whether it already has unit length.
 * Intersection returns 0 or -1 and writes its results through reference arguments.
 */
#include <gtest/gtest.h>

#include "Line2.h"

template <typename T>
class Line2Test : public ::testing::Test
{
};
using LineTypes = ::testing::Types<float, double>;
// Has to precede the typed tests, each of which is then built once per listed type.
TYPED_TEST_SUITE(Line2Test, LineTypes);

TYPED_TEST(Line2Test, DegenerateDirectionsBecomeXAxis)
{
    using V = Vector2<TypeParam>;
    // Equal points leave a zero vector, which cannot be divided by its length.
    Line2<TypeParam> const l(V(2, 3), V(2, 3));
    EXPECT_EQ(l.Direction(), V(1, 0));
    Line2<TypeParam> const b = Line2<TypeParam>::Perpendicular_Bisector(V(4, 5), V(4, 5));
    EXPECT_EQ(b.Origin(), V(4, 5));
    EXPECT_EQ(b.Direction(), V(1, 0));
}

TYPED_TEST(Line2Test, NormalisedFlag)
{
    using V = Vector2<TypeParam>;
    Line2<TypeParam> const n(V(0, 0), V(3, 4), false);
    // The length of (3, 4) is 5, so the components become 3 / 5 and 4 / 5.
    EXPECT_NEAR(n.Direction().x, 0.6, 1e-7);
    EXPECT_NEAR(n.Direction().y, 0.8, 1e-7);
    // With true the vector is stored unchanged, so unit length is up to the caller.
    Line2<TypeParam> const k(V(0, 0), V(3, 4), true);
    EXPECT_EQ(k.Direction(), V(3, 4));
}

TYPED_TEST(Line2Test, SideAndDistances)
{
    using V = Vector2<TypeParam>;
    Line2<TypeParam> const l(V(0, 0), V(1, 0), true);
    EXPECT_EQ(l.Offset_Left(2).Origin(), V(0, 2));
    V const p(5, 3);
    EXPECT_EQ(l.DistanceFromLeftSide(p), TypeParam(3));
    // Screen y grows downwards, which swaps left and right and so flips the sign.
    EXPECT_EQ(l.DistanceFromLeftSideScreen(p), TypeParam(-3));
    EXPECT_EQ(l.Distance(p), TypeParam(3));
    EXPECT_EQ(l.ProjectedDistanceFromOrigin(p), TypeParam(5));
    EXPECT_EQ(l.PointAlongLine(4), V(4, 0));
}

TYPED_TEST(Line2Test, Intersection)
{
    using V = Vector2<TypeParam>;
    Line2<TypeParam> const xAxis(V(0, 0), V(1, 0), true);
    Line2<TypeParam> const vertical(V(2, -1), V(0, 1), true);
    TypeParam t = 0, s = 0;
    ASSERT_EQ(xAxis.Intersection(vertical, t, s), 0);
    // The first parameter belongs to the receiver, the second to the argument: (0, 0) + 2 * (1, 0)
    // equals (2, -1) + 1 * (0, 1).
    EXPECT_EQ(t, TypeParam(2));
    EXPECT_EQ(s, TypeParam(1));
    V point;
    ASSERT_EQ(xAxis.Intersection(vertical, point), 0);
    EXPECT_EQ(point, V(2, 0));
    // Steep line: the y component is the pivot.
    ASSERT_EQ(vertical.Intersection(xAxis, t, s), 0);
    EXPECT_EQ(t, TypeParam(1));
    EXPECT_EQ(s, TypeParam(2));
}

TYPED_TEST(Line2Test, NoSingleCrossingLeavesOutputs)
{
    using V = Vector2<TypeParam>;
    Line2<TypeParam> const a(V(0, 0), V(1, 0), true);
    Line2<TypeParam> const parallel(V(0, 5), V(-1, 0), true);
    // Marker values that a failed call has to leave in place.
    TypeParam t = 7, s = 8;
    EXPECT_EQ(a.Intersection(parallel, t, s), -1);
    EXPECT_EQ(t, TypeParam(7));
    EXPECT_EQ(s, TypeParam(8));
    V point(9, 9);
    EXPECT_EQ(Line2<TypeParam>().Intersection(a, point), -1);
    EXPECT_EQ(point, V(9, 9));
}

TYPED_TEST(Line2Test, AngleFlipAndZoom)
{
    using V = Vector2<TypeParam>;
    Line2<TypeParam> l(V(10, 20), 0.0f);
    EXPECT_EQ(l.Direction(), V(1, 0));
    l.FlipDirection();
    EXPECT_EQ(l.Direction(), V(-1, 0));
    // Divides the origin by 4 and leaves the direction at its length.
    l.Zoom(4.0);
    EXPECT_EQ(l.Origin(), V(2.5, 5));
    EXPECT_EQ(l.Direction(), V(-1, 0));
    // Starts at the midpoint and runs along (4, 0) turned a quarter to the left and normalised.
    Line2<TypeParam> const bis = Line2<TypeParam>::Perpendicular_Bisector(V(0, 0), V(4, 0));
    EXPECT_EQ(bis.Origin(), V(2, 0));
    EXPECT_EQ(bis.Direction(), V(0, 1));
}
