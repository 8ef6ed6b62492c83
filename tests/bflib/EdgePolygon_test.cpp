/*
 * Runs each EdgePolygon test for both float and double. AddPoint stores a corner and, from the
 * second one on, an edge from the previous corner, so an outline is closed only when the first
 * corner is added again. SignedDistance gives the distance to the nearest edge, positive inside
 * and negative outside, and also reports the side through its bool argument.
 */
#include "EdgePolygon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
template <typename T>
class EdgePolygonTest : public ::testing::Test
{
protected:
    using Point = Vector2<T>;

    // Square of side 10, closed by repeating the first corner.
    static EdgePolygon<T> Square()
    {
        EdgePolygon<T> polygon;
        for (Point const& corner : {Point(0, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)})
            polygon.AddPoint(corner);
        return polygon;
    }
};

using Kinds = ::testing::Types<float, double>;
TYPED_TEST_SUITE(EdgePolygonTest, Kinds);

TYPED_TEST(EdgePolygonTest, SquareInsideAndOutside)
{
    using Point = Vector2<TypeParam>;
    // this-> is required because Square belongs to a base class that depends on the template
    // parameter.
    EdgePolygon<TypeParam> const square = this->Square();
    EXPECT_EQ(square.Points().size(), 5u);
    EXPECT_EQ(square.Edges().size(), 4u);
    bool inside = false;
    EXPECT_NEAR(square.SignedDistance(Point(5, 5), inside), 5, 1e-6);
    EXPECT_TRUE(inside);
    EXPECT_NEAR(square.SignedDistance(Point(-3, 5), inside), -3, 1e-6);
    EXPECT_FALSE(inside);
    // Beyond a corner: only the corner is near.
    EXPECT_NEAR(square.SignedDistance(Point(13, 14), inside), -5, 1e-6);
}

TYPED_TEST(EdgePolygonTest, NoEdgesIsOutsideAtMinusOneThousand)
{
    using Point = Vector2<TypeParam>;
    EdgePolygon<TypeParam> polygon;
    // Starts as true so that the test notices if the call does not set it.
    bool inside = true;
    EXPECT_EQ(polygon.SignedDistance(Point(0, 0), inside), TypeParam(-1000));
    EXPECT_FALSE(inside);
    polygon.AddPoint(Point(1, 1));
    EXPECT_EQ(polygon.SignedDistance(Point(0, 0), inside), TypeParam(-1000));
    EXPECT_FALSE(polygon.Contains(Point(1, 1)));
}

TYPED_TEST(EdgePolygonTest, CornerAtTheRayHeightIsCrossedOnce)
{
    using Point = Vector2<TypeParam>;
    // A level ray from a point at y = 0 passes through a corner at x = 10 or x = -10, which two
    // edges share. Counting both edges would make an inside point look outside, since 2 crossings
    // are even.
    EdgePolygon<TypeParam> diamond;
    for (Point const& corner : {Point(0, -10), Point(10, 0), Point(0, 10), Point(-10, 0), Point(0, -10)})
        diamond.AddPoint(corner);
    EXPECT_TRUE(diamond.Contains(Point(0, 0)));
    EXPECT_TRUE(diamond.Contains(Point(-9, 0)));
    EXPECT_FALSE(diamond.Contains(Point(-11, 0)));
    EXPECT_FALSE(diamond.Contains(Point(11, 0)));
}

TYPED_TEST(EdgePolygonTest, LevelEdgesAreNeverCrossed)
{
    using Point = Vector2<TypeParam>;
    EdgePolygon<TypeParam> const square = this->Square();
    EXPECT_FALSE(square.Contains(Point(-5, 0)));
    EXPECT_FALSE(square.Contains(Point(15, 10)));
    EXPECT_EQ(square.Edges()[0].inverseSlope, TypeParam(0));
}

TYPED_TEST(EdgePolygonTest, NearlyLevelEdgeHasNoSlope)
{
    using Point = Vector2<TypeParam>;
    EdgePolygon<TypeParam> polygon;
    polygon.AddPoint(Point(0, 0));
    polygon.AddPoint(Point(100, TypeParam(5e-6)));
    // Confirms the setup: 5e-6 / 100 = 5e-8 counts as level, so inverseSlope is 0 rather than 100
    // / 5e-6, which is 20 million.
    EXPECT_LT(std::fabs(polygon.Edges()[0].direction.y), TypeParam(1e-7));
    EXPECT_EQ(polygon.Edges()[0].inverseSlope, TypeParam(0));

    polygon.AddPoint(Point(0, 10));
    // From (100, 0) to (0, 10), x changes by -100 while y changes by 10.
    EXPECT_NEAR(polygon.Edges()[1].inverseSlope, TypeParam(-10), 1e-4);
}

TYPED_TEST(EdgePolygonTest, RepeatedCornerDoesNotPullTheDistanceToZero)
{
    using Point = Vector2<TypeParam>;
    EdgePolygon<TypeParam> polygon;
    for (Point const& corner :
         {Point(0, 0), Point(10, 0), Point(10, 0), Point(10, 10), Point(0, 10), Point(0, 0)})
        polygon.AddPoint(corner);
    // The repeated corner still adds an edge, one without length. The nearest real side to (5, 6)
    // is y = 10, 4 away.
    EXPECT_EQ(polygon.Edges()[1].length, TypeParam(0));
    bool inside = false;
    EXPECT_NEAR(polygon.SignedDistance(Point(5, 6), inside), 4, 1e-6);
    EXPECT_TRUE(inside);
}

TYPED_TEST(EdgePolygonTest, ScaleAlongAxis)
{
    using Point = Vector2<TypeParam>;
    EdgePolygon<TypeParam> same = this->Square();
    same.ScaleAlongAxis(1, 1, TypeParam(0.7));
    EdgePolygon<TypeParam> const square = this->Square();
    for (size_t i = 0; i < square.Points().size(); ++i)
    {
        EXPECT_NEAR(same.Points()[i].x, square.Points()[i].x, 1e-5);
        EXPECT_NEAR(same.Points()[i].y, square.Points()[i].y, 1e-5);
    }
    ASSERT_EQ(same.Edges().size(), 4u);
    EXPECT_NEAR(same.Edges()[1].length, 10, 1e-5);

    EdgePolygon<TypeParam> stretched = this->Square();
    stretched.ScaleAlongAxis(2, 3, 0);
    EXPECT_EQ(stretched.Points()[2], Point(20, 30));
    // Edges follow the moved points: this one now runs from (20, 0) to (20, 30).
    EXPECT_EQ(stretched.Edges()[1].length, TypeParam(30));
    bool inside = false;
    EXPECT_NEAR(stretched.SignedDistance(Point(10, 10), inside), 10, 1e-5);
}

TYPED_TEST(EdgePolygonTest, ClearRemovesEverything)
{
    EdgePolygon<TypeParam> polygon = this->Square();
    polygon.Clear();
    EXPECT_TRUE(polygon.Points().empty());
    EXPECT_TRUE(polygon.Edges().empty());
}
} // namespace
