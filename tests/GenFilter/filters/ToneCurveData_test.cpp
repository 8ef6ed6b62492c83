#include "ToneCurveData.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ToneCurveData, ResetGivesTheIdentity)
{
    ToneCurveData curve;
    curve.reset(-1);
    EXPECT_TRUE(curve.isIdentity());
    for (float x : {0.0f, 0.3f, 1.0f})
        EXPECT_NEAR(curve.evaluate(0, x), x, 1e-6f);
}

TEST(ToneCurveData, SplineIsFlatOutsideItsEnds)
{
    ToneCurveData curve;
    curve.setChannelText(1, QStringLiteral("RedCurve: 2 0 0 0 0 0.2 0 0.8 1"));
    EXPECT_TRUE(curve.isChannelModified(1));
    EXPECT_EQ(curve.evaluate(1, 0.1f), 0.0f);
    EXPECT_EQ(curve.evaluate(1, 0.9f), 1.0f);
    EXPECT_NEAR(curve.evaluate(1, 0.5f), 0.5f, 1e-5f);
    EXPECT_NEAR(curve.evaluate(1, 0.35f), 0.25f, 1e-5f);
}

TEST(ToneCurveData, NaturalSplineThroughThreePoints)
{
    // Points (0, 0), (0.5, 0.75), (1, 1): the natural spline's middle slope
    // curvature is -3, so on the first piece S(x) = 1.75 x - x^3.
    ToneCurveData curve;
    curve.setChannelText(0, QStringLiteral("RGBCurve: 3 0 0 0 0 0 0 0.5 0.75 1 1"));
    EXPECT_NEAR(curve.evaluate(0, 0.5f), 0.75f, 1e-5f);
    EXPECT_NEAR(curve.evaluate(0, 0.25f), 0.421875f, 1e-5f);
}

TEST(ToneCurveData, Contrast)
{
    ToneCurveData curve;
    curve.reset(-1);
    curve.setSliders(0, 0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(curve.evaluate(0, 0.25f), 0.125f, 1e-6f);
    EXPECT_NEAR(curve.evaluate(0, 0.75f), 0.875f, 1e-6f);
    curve.setSliders(0, 0.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(curve.evaluate(0, 0.25f), std::sqrt(0.125f), 1e-6f);
}

TEST(ToneCurveData, DamagedTextsGiveTheIdentityOrAClampedCurve)
{
    ToneCurveData curve;
    curve.setChannelText(0, QStringLiteral("RedCurve: 2 0 0 0 0 0 0 1 1"));  // another channel's tag
    curve.setChannelText(2, QStringLiteral("GreenCurve: 9 0 0 0 0 0.5"));   // announces more than it has
    curve.setChannelText(3, QStringLiteral("BlueCurve: 3 nan 7 -9 0 0 2 0.5 -1 0.5 0.5"));
    EXPECT_FALSE(curve.isChannelModified(0));
    EXPECT_FALSE(curve.isChannelModified(2));
    EXPECT_EQ(curve.contrast[3], 1.0f);
    EXPECT_EQ(curve.shadows[3], -1.0f);
    EXPECT_EQ(curve.midtones[3], 0.0f);
    for (float x = 0.0f; x <= 1.0f; x += 0.05f)
    {
        float const v = curve.evaluate(3, x);
        EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << x;
    }
}
