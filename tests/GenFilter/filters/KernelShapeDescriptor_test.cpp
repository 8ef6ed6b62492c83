/*
 * Checks the kernel shapes, an ellipse, a polygon and a curved outline, as functions that give a
 * weight for an offset from the centre. Configure must come before Profile: it sets radius,
 * stretch, rotation and hollowing, which Profile then evaluates. The outline shapes keep an
 * unscaled template, and part of the tests make sure that repeated configuration starts from it.
 */
#include "ApertureOutlines.h"
#include "KernelShapeDescriptorUsingEllipse.h"
#include "KernelShapeDescriptorUsingPolygon.h"
#include "KernelShapeDescriptorUsingQuadraticBezierCurve.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(KernelShapeDescriptor, StretchFollowsTheShareAndTheAspect)
{
    float sx = 0, sy = 0;
    KernelShapeDescriptor::StretchFactors(0.0f, 3.0f, sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 1.0f);
    KernelShapeDescriptor::StretchFactors(1.0f, 2.0f, sx, sy);
    EXPECT_EQ(sx, 2.0f);
    EXPECT_EQ(sy, 1.0f);
    // An aspect below 1 lengthens the other axis by its inverse, 1 / 0.5 = 2, so neither axis gets
    // shorter than the radius.
    KernelShapeDescriptor::StretchFactors(1.0f, 0.5f, sx, sy);
    EXPECT_EQ(sx, 1.0f);
    EXPECT_EQ(sy, 2.0f);
    // A NaN aspect counts as no stretch instead of reaching the outline.
    KernelShapeDescriptor::StretchFactors(0.5f, std::nanf(""), sx, sy);
    EXPECT_EQ(sx, 1.0f);
}

TEST(KernelShapeDescriptor, HardEllipseIsOneInsideItsRadiusAndZeroBeyond)
{
    KernelShapeDescriptorUsingEllipse disc;
    disc.Configure(10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(disc.Profile(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(disc.Profile(9.999f, 0.0f), 1.0f);
    EXPECT_EQ(disc.Profile(0.0f, -9.99f), 1.0f);
    EXPECT_EQ(disc.Profile(10.001f, 0.0f), 0.0f);
    // The diagonal distance is 7.1 * 1.414 = 10.04, just beyond the radius, though each coordinate
    // alone is within it.
    EXPECT_EQ(disc.Profile(7.1f, 7.1f), 0.0f);

    // Aspect 2 fully applied along 90 degrees: twice as long up and down.
    disc.Configure(10.0f, 1.0f, float(M_PI / 2), 2.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(disc.Profile(0.0f, 19.0f), 1.0f);
    EXPECT_EQ(disc.Profile(11.0f, 0.0f), 0.0f);
    // Aspect 0.5 along 0: twice as long across, that is up and down again.
    disc.Configure(10.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(disc.Profile(0.0f, 19.0f), 1.0f);
    EXPECT_EQ(disc.Profile(11.0f, 0.0f), 0.0f);
}

TEST(KernelShapeDescriptor, HollowEllipseLowersItsCentre)
{
    KernelShapeDescriptorUsingEllipse disc;
    disc.Configure(21.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(disc.Profile(0.0f, 0.0f), 0.5f);
    // The ramp from the lowered centre ends at half the radius, 21 * 0.5 = 10.5. At 9 the value is
    // still below 1.
    EXPECT_FLOAT_EQ(disc.Profile(10.5f, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(disc.Profile(0.0f, 20.5f), 1.0f);
    EXPECT_LT(disc.Profile(9.0f, 0.0f), 1.0f);
}

TEST(KernelShapeDescriptor, OutlinesConfigureFromTheirTemplateEveryTime)
{
    FloatPolygon hexagon;
    BuildBladePolygon(hexagon, 6, 0.0f, 0.0f);
    KernelShapeDescriptorUsingPolygon polygon(hexagon);
    QuadraticBezierConnectedCurveList curves;
    BuildBladeCurves(curves, 6, 0.0f, 0.5f);
    KernelShapeDescriptorUsingQuadraticBezierCurve curved(curves);

    KernelShapeDescriptorUsingPolygon once(hexagon);
    once.Configure(20.0f, 1.0f, 0.3f, 1.5f, 0.1f, 0.0f, 0.0f);
    // A first call with another radius comes before the one compared. If Configure worked on its
    // previous result, scale and rotation would pile up and the points would differ from those
    // configured once.
    polygon.Configure(10.0f, 1.0f, 0.3f, 1.5f, 0.1f, 0.0f, 0.0f);
    polygon.Configure(20.0f, 1.0f, 0.3f, 1.5f, 0.1f, 0.0f, 0.0f);
    // Must hold before the loop, which indexes both point lists with one counter.
    ASSERT_EQ(polygon.polygon.Points().size(), once.polygon.Points().size());
    for (size_t i = 0; i < once.polygon.Points().size(); ++i) {
        EXPECT_EQ(polygon.polygon.Points()[i].x, once.polygon.Points()[i].x);
        EXPECT_EQ(polygon.polygon.Points()[i].y, once.polygon.Points()[i].y);
    }
    curved.Configure(10.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    curved.Configure(20.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    // The template's first point is at distance 1, so radius 20 puts it at 20; building on the
    // earlier call would give 200.
    EXPECT_NEAR(curved.outline.Curves()[0].P0().x, 20.0, 1e-9);

    // Full value well inside, none well outside, half on the outline.
    EXPECT_FLOAT_EQ(polygon.Profile(0.0f, 0.0f), 1.0f);
    EXPECT_EQ(polygon.Profile(40.0f, 0.0f), 0.0f);
    // The curve's first point lies exactly here, and a point on the outline gets half the value.
    EXPECT_FLOAT_EQ(curved.Profile(20.0f, 0.0f), 0.5f);
    EXPECT_EQ(curved.Profile(0.0f, 0.0f), 1.0f);
}

TEST(KernelShapeDescriptor, RingDepthIsNeverBelowOnePixel)
{
    FloatPolygon triangle;
    BuildBladePolygon(triangle, 3, 0.0f, 0.0f);
    KernelShapeDescriptorUsingPolygon polygon(triangle);
    polygon.Configure(0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f);
    // At radius 0.5 the centre is only 0.25 inside the outline, so the depth is raised to 1.
    EXPECT_EQ(polygon.ringDepth, 1.0f);
    polygon.Configure(40.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f);
    // The centre of a unit triangle lies 0.5 inside; at radius 40, 20.
    EXPECT_NEAR(polygon.ringDepth, 10.0f, 1e-4f);
    // The centre is 20 deep, beyond the ring's 10, so it has the full reduction to 0.5.
    EXPECT_NEAR(polygon.Profile(0.0f, 0.0f), 0.5f, 1e-6f);
}
