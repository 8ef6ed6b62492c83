/*
 * Checks how a stored crop, made of an angle in degrees and two corners as fractions of a
 * reference rectangle, becomes four side lines, a size and a final pixel rectangle. The top-left
 * and bottom-right corners stay fixed, and the angle decides where the other two fall. Points have
 * y pointing up, so positions below the reference's top edge are negative. The last test goes the
 * other way and derives corners from a square's side, a wanted size and an angle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CropAndRotationParameters.h"

namespace {

CropAndRotationParameters Crop(float angle, float x0, float y0, float x1, float y1)
{
    CropAndRotationParameters p;
    p.angle = angle;
    p.topLeft = Vector2<float>(x0, y0);
    p.bottomRight = Vector2<float>(x1, y1);
    return p;
}

void ExpectNear(Vector2<float> const& v, double x, double y, double tol)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
}

} // namespace

TEST(CropAndRotationParameters, FreshEdgesAreUnbounded)
{
    // Default sides have no direction and the widest finite range, so they bound nothing.
    CroppedAndRotatedEdges const e;
    EXPECT_EQ(e.top.tMin, -std::numeric_limits<float>::max());
    EXPECT_EQ(e.right.tMax, std::numeric_limits<float>::max());
    EXPECT_EQ(e.left.line.Direction(), Vector2<float>(0, 0));
}

TEST(CropAndRotationParameters, UprightCropIgnoresReferencePosition)
{
    CropAndRotationParameters const p = Crop(0, 0.1f, 0.2f, 0.6f, 0.7f);
    // Both rectangles measure 1000 by 500, so the shifted one must give the same numbers: x = 0.1
    // * 1000 = 100 and y = -(0.2 * 500) = -100, with no 40 or 30 added.
    for (IntRect const& ref : {IntRect(0, 0, 1000, 500), IntRect(40, 30, 1040, 530)}) {
        CroppedAndRotatedEdges const e = p.getCroppedAndRotatedEdges(ref);
        ExpectNear(e.top.line.PointAlongLine(e.top.tMin), 100, -100, 1e-3);
        ExpectNear(e.top.line.PointAlongLine(e.top.tMax), 600, -100, 1e-3);
        // Directions have unit length, so tMax is the length of the side: 600 - 100 = 500.
        EXPECT_NEAR(e.top.tMax, 500, 1e-3);
        ExpectNear(e.left.line.PointAlongLine(0), 100, -100, 1e-3);
        ExpectNear(e.left.line.PointAlongLine(e.left.tMax), 100, -350, 1e-3);
        EXPECT_NEAR(e.left.tMax, 250, 1e-3);
        ExpectNear(e.bottom.line.PointAlongLine(e.bottom.tMax), 600, -350, 1e-3);
        ExpectNear(e.right.line.PointAlongLine(0), 600, -100, 1e-3);
        EXPECT_EQ(p.getFinalRect(ref), IntRect(0, 0, 500, 250));
        ExpectNear(p.getCenter(ref), 350, -225, 1e-3);
    }
}

TEST(CropAndRotationParameters, TurnedByThirtyDegrees)
{
    CropAndRotationParameters const p = Crop(30, 0.25f, 0.25f, 0.75f, 0.75f);
    IntRect const ref(0, 0, 1000, 1000);
    CroppedAndRotatedEdges const e = p.getCroppedAndRotatedEdges(ref);
    ExpectNear(e.left.line.PointAlongLine(0), 250, -250, 1e-3);
    // The diagonal is (500, -500) and the left side points along (0.5, -0.866). Its length is 500
    // * 0.5 + 500 * 0.866 = 683.013, so it ends at x = 250 + 683.013 * 0.5 = 591.506.
    ExpectNear(e.left.line.PointAlongLine(e.left.tMax), 591.506, -841.506, 2e-3);
    ExpectNear(e.top.line.PointAlongLine(e.top.tMax), 408.494, -158.494, 2e-3);
    ExpectNear(e.right.line.PointAlongLine(e.right.tMax), 750, -750, 2e-3);
    EXPECT_EQ(e.top.tMin, 0.0f);
    Vector2<float> const size = p.getWidthAndHeightinImageCoordinates(ref);
    EXPECT_NEAR(size.x, 183.013, 2e-3);
    EXPECT_NEAR(size.y, 683.013, 2e-3);
    EXPECT_EQ(p.getFinalRect(ref), IntRect(0, 0, 183, 683));
}

TEST(CropAndRotationParameters, TurnedByMinusTenDegrees)
{
    CropAndRotationParameters const p = Crop(-10, 0.1f, 0.1f, 0.9f, 0.9f);
    IntRect const ref(0, 0, 800, 600);
    Vector2<float> const size = p.getWidthAndHeightinImageCoordinates(ref);
    // Turned the other way, the width is 640 * cos 10 + 480 * sin 10 = 713.628 and the height is
    // 480 * cos 10 - 640 * sin 10 = 361.573.
    EXPECT_NEAR(size.x, 713.628, 2e-3);
    EXPECT_NEAR(size.y, 361.573, 2e-3);
    EXPECT_EQ(p.getFinalRect(ref), IntRect(0, 0, 714, 362));
}

TEST(CropAndRotationParameters, CollapsedCropKeepsItsHeightBesideNoWidth)
{
    // The diagonal runs along the left side's direction: no width left, and
    // the final rectangle, empty, still says the height.
    CropAndRotationParameters const p = Crop(45, 0.25f, 0.25f, 0.75f, 0.75f);
    IntRect const ref(0, 0, 1000, 1000);
    Vector2<float> const size = p.getWidthAndHeightinImageCoordinates(ref);
    EXPECT_NEAR(size.x, 0, 0.01);
    EXPECT_NEAR(size.y, 707.107, 0.01);
    IntRect const final = p.getFinalRect(ref);
    EXPECT_EQ(final, IntRect(0, 0, 0, 707));
    EXPECT_TRUE(final.IsEmpty());
}

TEST(CropAndRotationParameters, HalfPixelRoundsUp)
{
    EXPECT_EQ(Crop(0, 0, 0, 0.5f, 1).getFinalRect(IntRect(0, 0, 201, 10)), IntRect(0, 0, 101, 10));
}

TEST(CropAndRotationParameters, StoredValuesOutOfRangeAreRefused)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    IntRect const ref(0, 0, 4000, 3000);
    CropAndRotationParameters const bad[] = {
        Crop(nan, 0, 0, 1, 1),         Crop(0, nan, 0, 1, 1),      Crop(0, 0, 0, inf, 1),
        Crop(12, 0, -inf, 1, 1),       Crop(0, 0, 0, 1e30f, 1),    Crop(5, -1e20f, -1e20f, 1e20f, 1e20f),
        Crop(0, 0, 0, 1000, 1),        Crop(inf, 0, 0, 1, 1),
    };
    // A refused crop gives the default rectangle. Converting a NaN or a float beyond the int range
    // to int would be undefined behaviour in C++.
    for (CropAndRotationParameters const& p : bad) {
        EXPECT_EQ(p.getFinalRect(ref), IntRect()) << p.angle << " " << p.topLeft.x << " " << p.bottomRight.x;
    }
    EXPECT_FALSE(Crop(nan, 0, 0, 1, 1).IsWithinLimits());
    EXPECT_FALSE(Crop(0, 0, 0, 17, 1).IsWithinLimits());
    EXPECT_TRUE(Crop(3, -0.5f, 0, 1.5f, 1).IsWithinLimits());
    // Within the fraction limit, but far beyond the largest final size.
    EXPECT_EQ(Crop(0, 0, 0, 16, 1).getFinalRect(IntRect(0, 0, 100000, 10)), IntRect());
    // Corners outside the reference are accepted when the size stays sane.
    EXPECT_EQ(Crop(0, -0.5f, 0, 1.5f, 1).getFinalRect(ref), IntRect(0, 0, 8000, 3000));
}

TEST(CropAndRotationParameters, ZeroSizedReference)
{
    CropAndRotationParameters const p = Crop(10, 0.2f, 0.2f, 0.8f, 0.8f);
    IntRect const ref(5, 5, 5, 5);
    CroppedAndRotatedEdges const e = p.getCroppedAndRotatedEdges(ref);
    EXPECT_EQ(e.top.tMax, 0.0f);
    // A side without length cannot be normalised, so its direction falls back to (1, 0) despite
    // the 10 degrees.
    EXPECT_EQ(e.top.line.Direction(), Vector2<float>(1, 0));
    EXPECT_EQ(p.getFinalRect(ref), IntRect());
}

TEST(CropAndRotationParameters, InscribeRectangleInSquare)
{
    CropAndRotationParameters p = Crop(7, 0, 0, 1, 1);
    ASSERT_TRUE(p.inscribeRectangleInSquare(1000, Vector2<int>(123, 200), 45));
    // The offset is 200 / 1000 * sin 45 = 0.141421, so x = 1 - 0.141421. The requested width of
    // 123 plays no part in the expected corners.
    EXPECT_NEAR(p.topLeft.x, 0.858579, 1e-6);
    EXPECT_EQ(p.topLeft.y, 0.0f);
    EXPECT_NEAR(p.bottomRight.x, 0.141421, 1e-6);
    EXPECT_EQ(p.bottomRight.y, 1.0f);
    // The angle passed in shapes the corners but is not stored.
    EXPECT_EQ(p.angle, 7.0f);

    ASSERT_TRUE(p.inscribeRectangleInSquare(1000, Vector2<int>(0, 200), -45));
    EXPECT_EQ(p.topLeft.x, 0.0f);
    EXPECT_NEAR(p.topLeft.y, 0.141421, 1e-6);
    EXPECT_EQ(p.bottomRight.x, 1.0f);
    EXPECT_NEAR(p.bottomRight.y, 0.858579, 1e-6);

    // With those corners a 45-degree crop has its left side size.y long.
    p.angle = -45;
    // The diagonal (1000, -717.157) projects onto the left side's direction as -200; the size is
    // reported as a positive length.
    EXPECT_NEAR(p.getWidthAndHeightinImageCoordinates(IntRect(0, 0, 1000, 1000)).y, 200, 0.01);

    CropAndRotationParameters q = Crop(0, 0.1f, 0.1f, 0.9f, 0.9f);
    // A square without a side is refused, and the corners keep their values.
    EXPECT_FALSE(q.inscribeRectangleInSquare(0, Vector2<int>(0, 200), 45));
    EXPECT_EQ(q.topLeft, Vector2<float>(0.1f, 0.1f));
}
