/*
 * Checks the one-dimensional curves against values worked out by hand, and the table that samples
 * such a curve for fast lookup. Functions are evaluated directly or chained, while Dng1dTable
 * takes one in initialize() and then answers from its samples. Other checks cover properties:
 * rising order, smooth joins, and inverses that lead back to the start.
 */
#include "Dng1dConcatenate.h"
#include "Dng1dIdentity.h"
#include "Dng1dTable.h"
#include "DngFunctionExposureRamp.h"
#include "DngFunctionExposureTone.h"
#include "DngFunctionGammaEncodeSrgb.h"
#include "DngSplineSolver.h"
#include "DngToneCurveAcr3Default.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A curved function, so that a value interpolated between two samples differs from the exact one.
class Square : public Dng1dFunction
{
public:
    double evaluate(double x) const override { return x * x; }
};

} // namespace

TEST(Dng1dTable, NewTableAndIdentityTableReadBackTheirInput)
{
    Dng1dTable fresh;
    Dng1dTable identity;
    identity.initialize(Dng1dIdentity::instance());
    EXPECT_TRUE(identity.isIdentity());
    // A table that was never initialized must already act as the identity.
    for (float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.77777f, 1.0f}) {
        EXPECT_NEAR(fresh.interpolate(x), x, 1e-6f);
        EXPECT_NEAR(identity.interpolate(x), x, 1e-6f);
    }
    // Input is clamped to [0, 1]; NaN reads as 0.
    EXPECT_EQ(identity.interpolate(-0.5f), 0.0f);
    EXPECT_EQ(identity.interpolate(3.0f), 1.0f);
    EXPECT_EQ(identity.interpolate(std::nanf("")), 0.0f);
}

TEST(Dng1dTable, SamplesAt4096StepsAndInterpolatesBetween)
{
    Dng1dTable table;
    table.initialize(Square());
    EXPECT_FALSE(table.isIdentity());
    EXPECT_FLOAT_EQ(table.values()[2048], 0.25f);
    // Index kTableSize is valid: the table holds one entry more than its number of steps, for x =
    // 1.
    EXPECT_FLOAT_EQ(table.values()[Dng1dTable::kTableSize], 1.0f);
    // Half way between entries 1 and 2: the mean of 1/4096^2 and 4/4096^2.
    const float x = 1.5f / 4096.0f;
    // The exact square would be 2.25 / 4096^2; the tolerance is tight enough to tell the two
    // apart.
    EXPECT_NEAR(table.interpolate(x), 2.5f / (4096.0f * 4096.0f), 1e-12f);
}

TEST(Dng1dTable, ConcatenationAppliesFirstThenSecond)
{
    // The tone takes 0.2 to 0.1, which the square takes to 0.01.
    const DngFunctionExposureTone tone(-1.0);
    const Square square;
    const Dng1dConcatenate chain(tone, square);
    EXPECT_FALSE(chain.isIdentity());
    for (double x : {0.1, 0.2, 0.6, 0.9})
        EXPECT_DOUBLE_EQ(chain.evaluate(x), square.evaluate(tone.evaluate(x)));
    const Dng1dConcatenate both(Dng1dIdentity::instance(), Dng1dIdentity::instance());
    EXPECT_TRUE(both.isIdentity());
    // The inverse runs the chain backwards.
    EXPECT_NEAR(chain.evaluate(chain.evaluateInverse(0.3)), 0.3, 1e-9);
}

TEST(DngFunctionExposureRamp, ToeMeetsTheLineSmoothly)
{
    // The line rises from black 0.02 to white 0.5, hence the slope 1 / 0.48. The toe spans 0.02
    // plus and minus the radius, from 0.01 to 0.03. At 0.03, qScale * (0.03 - 0.01)^2 equals 0.01
    // * slope, just what the line gives there.
    const DngFunctionExposureRamp ramp(0.5, 0.02, 0.02);
    EXPECT_DOUBLE_EQ(ramp.slope(), 1.0 / 0.48);
    EXPECT_DOUBLE_EQ(ramp.radius(), 0.01);
    EXPECT_DOUBLE_EQ(ramp.qScale(), ramp.slope() / (4.0 * 0.01));
    EXPECT_EQ(ramp.evaluate(0.0), 0.0);
    EXPECT_EQ(ramp.evaluate(0.01), 0.0);
    EXPECT_DOUBLE_EQ(ramp.evaluate(0.26), 0.24 / 0.48);
    EXPECT_EQ(ramp.evaluate(0.9), 1.0);
    // Value and slope agree where the toe ends.
    const double end = 0.03;
    EXPECT_NEAR(ramp.evaluate(end - 1e-9), ramp.evaluate(end + 1e-9), 1e-8);
    // The difference is taken backwards, so it measures the slope on the toe's side of the join.
    const double h = 1e-6;
    EXPECT_NEAR((ramp.evaluate(end) - ramp.evaluate(end - h)) / h, ramp.slope(), 1e-3);
}

TEST(DngFunctionExposureRamp, ZeroBlackHasNoToe)
{
    // The slope is 1 here, and with a radius of 0 qScale must be 0 rather than the result of a
    // division by zero.
    const DngFunctionExposureRamp ramp(1.0, 0.0, 0.0);
    EXPECT_EQ(ramp.radius(), 0.0);
    EXPECT_EQ(ramp.qScale(), 0.0);
    EXPECT_DOUBLE_EQ(ramp.evaluate(0.3), 0.3);
}

TEST(DngFunctionExposureTone, NegativeExposureDarkensAndKeepsWhite)
{
    EXPECT_TRUE(DngFunctionExposureTone(0.0).isIdentity());
    EXPECT_TRUE(DngFunctionExposureTone(1.5).isIdentity());
    const DngFunctionExposureTone tone(-1.0);
    EXPECT_FALSE(tone.isIdentity());
    // One stop down halves 0.2, yet 1.0 stays at 1.0, so the curve cannot be a plain scaling.
    EXPECT_DOUBLE_EQ(tone.evaluate(0.2), 0.1);
    EXPECT_DOUBLE_EQ(tone.evaluate(1.0), 1.0);
    // Starting below 0 lets the first value, at x = 0, pass the strict comparison.
    double last = -1.0;
    for (int i = 0; i <= 100; ++i) {
        const double y = tone.evaluate(i / 100.0);
        EXPECT_GT(y, last);
        last = y;
    }
}

TEST(DngToneCurveAcr3Default, PublishedSamples)
{
    const DngToneCurveAcr3Default& curve = DngToneCurveAcr3Default::instance();
    struct Case { double x, y; };
    // Published samples at i / 1024, and a midpoint between two of them.
    const Case cases[] = {
        {0.0, 0.0}, {1.0 / 1024.0, 0.00078}, {1.0, 1.0},
        {1023.0 / 1024.0, 0.99987}, {1.5 / 1024.0, 0.5 * (0.00078 + 0.00160)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(curve.evaluate(c.x), c.y, 1e-6) << c.x;
    // Agrees with the forward samples: 1/1024 = 0.000977 lies about 0.24 of the way from 0.00078
    // to 0.00160, so x is about 1.24 / 1024.
    EXPECT_NEAR(curve.evaluateInverse(1.0 / 1024.0), 0.00121, 1e-6);
    // An S-curve that lifts the mid-tones, monotone over the table.
    EXPECT_GT(curve.evaluate(0.5), 0.5);
    double last = -1.0;
    for (int i = 0; i <= 1024; ++i) {
        const double y = curve.evaluate(i / 1024.0);
        EXPECT_GE(y, last);
        last = y;
    }
    EXPECT_NEAR(curve.evaluate(curve.evaluateInverse(0.4)), 0.4, 2e-3);
}

TEST(DngSplineSolver, PassesThroughItsPoints)
{
    DngSplineSolver spline;
    // Without points there is nothing to solve.
    EXPECT_FALSE(spline.solve());
    spline.add(0.0, 0.0);
    spline.add(1.0, 1.0);
    ASSERT_TRUE(spline.solve());
    EXPECT_TRUE(spline.isIdentity());
    EXPECT_DOUBLE_EQ(spline.evaluate(0.3), 0.3);

    spline.reset();
    const double xs[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    const double ys[] = {0.0, 0.15, 0.5, 0.85, 1.0};
    for (int i = 0; i < 5; ++i)
        spline.add(xs[i], ys[i]);
    ASSERT_TRUE(spline.solve());
    EXPECT_FALSE(spline.isIdentity());
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(spline.evaluate(xs[i]), ys[i], 1e-12);
    // Symmetric points: the curve is point-symmetric about the middle.
    EXPECT_NEAR(spline.evaluate(0.1) + spline.evaluate(0.9), 1.0, 1e-12);
    // Outside the points the curve holds its end values.
    EXPECT_EQ(spline.evaluate(-1.0), 0.0);
    EXPECT_EQ(spline.evaluate(2.0), 1.0);

    spline.reset();
    // Two points with the same x leave an interval of width zero, which solve() must refuse.
    spline.add(0.5, 0.1);
    spline.add(0.5, 0.2);
    EXPECT_FALSE(spline.solve());
}

TEST(DngFunctionGammaEncodeSrgb, StandardCurve)
{
    const DngFunctionGammaEncodeSrgb& srgb = DngFunctionGammaEncodeSrgb::instance();
    EXPECT_NEAR(srgb.evaluate(0.18), 0.46135, 1e-5);
    // Near black the sRGB curve is a straight line: 12.92 * 0.001.
    EXPECT_NEAR(srgb.evaluate(0.001), 0.01292, 1e-9);
    EXPECT_NEAR(srgb.evaluateInverse(srgb.evaluate(0.6)), 0.6, 1e-12);
}
