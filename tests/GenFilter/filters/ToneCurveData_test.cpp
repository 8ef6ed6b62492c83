#include "ToneCurveData.h"

#include "BFColor.h"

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

TEST(ToneCurveData, IdentityTextsOfEveryChannel)
{
    ToneCurveData curve;
    curve.reset(-1);
    EXPECT_EQ(curve.channelText(0), QStringLiteral("RGBCurve: 2 0 0 0 0 0 0 1 1"));
    EXPECT_EQ(curve.channelText(3), QStringLiteral("BlueCurve: 2 0 0 0 0 0 0 1 1"));
    curve.setPoint(0, 1.0f / 3.0f, 0.00001f);
    curve.setSliders(0, 0.5f, -0.25f, 1.0f, -1.0f);
    // %g, six significant digits.
    EXPECT_EQ(curve.channelText(0), QStringLiteral("RGBCurve: 3 0.5 -0.25 1 -1 0 0 0.333333 1e-05 1 1"));
}

TEST(ToneCurveData, ShadowsAndHighlightsBendByTheirOwnStrengths)
{
    // Shadows at output 0.125: d = 0.25, w = (3 - 0.5) 0.0625 = 0.15625.
    // s = 1, k = 0.14: hi = 0.64, lo = 0.36, f = 0.64 * 0.64 / 0.28 = 1.462857,
    // g = 0.462857 * 1.462857 = 0.677094; R(0.25) = g / (0.75 - f) + f = 0.513026;
    // y = 0.125 + 0.84375 (0.256513 - 0.125) = 0.235964.
    // s = -1, k = 0.3: hi = 0.2, lo = 0.8, f = 0.2 * 0.2 / -0.6 = -0.066667,
    // g = 0.071111; R(0.25) = 0.071111 / 0.816667 - 0.066667 = 0.020408;
    // y = 0.125 + 0.84375 (0.010204 - 0.125) = 0.028141.
    ToneCurveData curve;
    curve.reset(-1);
    curve.setSliders(1, 0.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_NEAR(curve.evaluate(1, 0.125f), 0.235964f, 1e-5f);
    curve.setSliders(1, 0.0f, 0.0f, -1.0f, 0.0f);
    EXPECT_NEAR(curve.evaluate(1, 0.125f), 0.028141f, 1e-5f);
    // Highlights mirror it: +1 bends with 0.3, -1 with 0.14, so -1 at 0.875
    // gives 1 - 0.235964 and +1 gives 1 - 0.028141.
    curve.setSliders(1, 0.0f, 0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(curve.evaluate(1, 0.875f), 1.0f - 0.235964f, 1e-5f);
    curve.setSliders(1, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(curve.evaluate(1, 0.875f), 1.0f - 0.028141f, 1e-5f);
    // Neither reaches past the middle.
    EXPECT_EQ(curve.evaluate(1, 0.25f), 0.25f);
}

TEST(ToneCurveData, PointEditsAndSelection)
{
    ToneCurveData curve;
    curve.reset(-1);
    curve.setPoint(0, 0.5f, 0.6f);
    EXPECT_EQ(curve.selectPoint(0, 0.5f), 0);
    EXPECT_EQ(curve.selectPoint(0, 0.4f), -1);
    EXPECT_TRUE(curve.isSelected(0, 0.5f));
    EXPECT_EQ(curve.previousPoint(0, 1.0f), std::make_pair(0.5f, 0.6f));
    EXPECT_EQ(curve.previousPoint(0, 0.0f), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(curve.previousPoint(0, 0.7f), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(curve.removePoint(0, true, 0.5f), 0.6f);
    EXPECT_TRUE(curve.isSelected(0, -1.0f));
    // Two points are kept, but the caller still learns the output.
    EXPECT_EQ(curve.removePoint(0, true, 1.0f), 1.0f);
    EXPECT_EQ(curve.points[0].size(), 2u);
    EXPECT_EQ(curve.removePoint(0, false, 1.0f), 1.0f);
    EXPECT_EQ(curve.points[0].size(), 1u);

    std::pair<float, float> slots[25];
    int position = 23;
    curve.copyPoints(1, slots, position);  // (0, 0) and (1, 1) fill 23 and 24
    EXPECT_EQ(position, 25);
    EXPECT_EQ(slots[24], std::make_pair(1.0f, 1.0f));
    curve.copyPoints(2, slots, position);
    EXPECT_EQ(position, 26);
}

TEST(ToneCurveData, ThirtyPointsKeepTheTwentyFiveLowest)
{
    ToneCurveData curve;
    curve.reset(-1);
    curve.points[2].clear();
    for (int i = 0; i < 30; ++i)
        curve.setPoint(2, float(i) / 29.0f, 0.5f);
    ToneCurveRecord const record = curve.toRecord();
    EXPECT_EQ(record.count[2], 25);
    EXPECT_EQ(record.points[2][24].x, 24.0f / 29.0f);
    EXPECT_TRUE(record.channelText(2).startsWith(QStringLiteral("GreenCurve: 25 0 0 0 0 0 0.5 0.0344828 0.5")));
}

TEST(ToneCurveData, Eyedroppers)
{
    ToneCurveData curve;
    curve.reset(-1);
    curve.setWhitePoint(BFColor(BFColor::RGB, 0, 0, 0), false);
    // max(0 / 255, 0.05): the white point lands at 0.05.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(curve.points[c], (std::map<float, float>{{0.0f, 0.0f}, {0.05f, 1.0f}}));
    EXPECT_FALSE(curve.isChannelModified(0));

    curve.reset(-1);
    curve.setBlackPoint(BFColor(BFColor::RGB, 255, 255, 255), true);
    EXPECT_EQ(curve.points[0], (std::map<float, float>{{0.95f, 0.0f}, {1.0f, 1.0f}}));
    // Gray: (10 + 20 + 31 + 1) / 3 = 20 in integers.
    curve.reset(-1);
    curve.setBlackPoint(BFColor(BFColor::RGB, 10, 20, 31), true);
    EXPECT_EQ(curve.points[0].begin()->first, 20.0f / 255.0f);

    // A white point below the first input pushes that point down to w - 0.05.
    curve.reset(-1);
    curve.points[1] = {{0.5f, 0.2f}, {1.0f, 1.0f}};
    curve.setWhitePoint(BFColor(BFColor::RGB, 51, 0, 0), false);
    EXPECT_EQ(curve.points[1].size(), 2u);
    EXPECT_NEAR(curve.points[1].begin()->first, 0.15f, 1e-6f);
    EXPECT_EQ(curve.points[1].begin()->second, 0.2f);
    EXPECT_EQ(curve.points[1].rbegin()->second, 1.0f);

    // Gray point (51, 102, 153) on straight channels: t = l = c / 255, and
    // every output the mean 102 / 255 = 0.4.
    curve.reset(-1);
    curve.setPoint(2, 0.7f, 0.9f);
    curve.setGrayPoint(BFColor(BFColor::RGB, 51, 102, 153));
    float const inputs[] = {0.2f, 0.4f, 0.6f};
    for (int c = 1; c <= 3; ++c)
    {
        ASSERT_EQ(curve.points[c].size(), 3u) << c;
        auto const middle = *std::next(curve.points[c].begin());
        EXPECT_NEAR(middle.first, inputs[c - 1], 1e-6f) << c;
        EXPECT_NEAR(middle.second, 0.4f, 1e-6f) << c;
    }
}

TEST(ToneCurveRecord, OutsideTextsAreReadSafely)
{
    struct Case
    {
        const char* text;
        const char* readBack;
    };
    Case const cases[] = {
        // nan and inf points are dropped, the count follows what was read,
        // and coordinates are clamped.
        {"RGBCurve: 9 0 0 0 0 0 0 nan 0.5 0.5 inf 2 -1 1 1", "RGBCurve: 3 0 0 0 0 0 0 1 0 1 1"},
        // non-finite or unreadable sliders read as 0, others are clamped.
        {"RGBCurve: 2 nan inf x -3 0 0 1 1", "RGBCurve: 2 0 0 0 -1 0 0 1 1"},
        // announcing more points than present reads only those present.
        {"RGBCurve: 7 0 0 0 0 0.25 0.5", "RGBCurve: 2 0 0 0 0 0 0 1 1"},
        {"RGBCurve: 3 0 0 0 0 0 0.1 0.5 0.5", "RGBCurve: 2 0 0 0 0 0 0.1 0.5 0.5"},
    };
    for (Case const& c : cases)
    {
        ToneCurveRecord record;
        record.parseChannel(0, QString::fromLatin1(c.text));
        EXPECT_EQ(record.channelText(0), QString::fromLatin1(c.readBack)) << c.text;
    }
    // Another channel's prefix, a negative count or too few fields leave the
    // record as it was.
    ToneCurveRecord record;
    record.parseChannel(1, QStringLiteral("RedCurve: 3 0 0 0 0 0 0.2 0.5 0.5 1 0.9"));
    for (const char* refused : {"RGBCurve: 2 0 0 0 0 0 0 1 1", "RedCurve: -2 0 0 0 0 0 0 1 1", "RedCurve: 2 0 0"})
        record.parseChannel(1, QString::fromLatin1(refused));
    EXPECT_EQ(record.channelText(1), QStringLiteral("RedCurve: 3 0 0 0 0 0 0.2 0.5 0.5 1 0.9"));
}
