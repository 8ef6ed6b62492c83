#include "ShadowHighlightReference.h"

#include <gtest/gtest.h>

#include <cmath>

// The reference's pieces against values worked out by hand from the filter's
// definitions; the pipeline is compared with the reference as a whole (and,
// on flat images, with hand-worked values of its own).

TEST(ShadowHighlightReference, LogLumaOfPrimaries) {
    struct Case {
        float r, g, b, expected;
    };
    const Case cases[] = {{0, 0, 0, 0.0627451f}, {1, 1, 1, 0.515085f},       {1, 0, 0, 0.198078f},
                          {0, 1, 0, 0.328146f},  {0, 0, 1, 0.114351f},       {0.5f, 0.5f, 0.5f, 0.355121f},
                          {-1, 0, 0, 0.0627451f}, {std::nanf(""), 0, 0, 0.0627451f}};
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::logLuma(c.r, c.g, c.b), c.expected, 2e-6) << c.r << c.g << c.b;
}

TEST(ShadowHighlightReference, ShadowMaskWindow) {
    struct Case {
        float v, expected, tolerance;
    };
    const Case cases[] = {{-0.05f, 0, 0},        {0.0f, 0.006223f, 2e-6},  {0.1f, 0.129226f, 2e-6},
                          {0.2f, 0.533715f, 2e-6}, {0.3f, 0.993434f, 2e-6}, {0.37f, 1, 0},
                          {0.42f, 1, 0},          {0.47f, 1, 0},            {0.5f, 0.992491f, 2e-6},
                          {0.55f, 0.806555f, 2e-6}, {0.6f, 0.035575f, 2e-6}, {0.66f, 1.1e-9f, 1e-9},
                          {0.665f, 0, 0},          {2.0f, 0, 0}};
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::shadowMask(c.v, 0.38f, 0.47f, 0.39f), c.expected, c.tolerance) << c.v;
    EXPECT_EQ(ShadowHighlightReference::shadowMask(std::nanf(""), 0.38f, 0.47f, 0.39f), 1.0f);
    // No ramps with a negative width: the plateau alone.
    EXPECT_EQ(ShadowHighlightReference::shadowMask(0.3f, 0.38f, 0.47f, -0.1f), 0.0f);
    EXPECT_EQ(ShadowHighlightReference::shadowMask(0.4f, 0.38f, 0.47f, -0.1f), 1.0f);
}

TEST(ShadowHighlightReference, SecondMaskOfABlackPixel) {
    const float luma = ShadowHighlightReference::plainLuma(0, 0, 0);
    EXPECT_NEAR(std::pow(luma, 0.45f), 0.287681f, 2e-6);
    EXPECT_NEAR(ShadowHighlightReference::shadowMask1(luma, -1.0f, 0.127f, 0.31f), 0.197246f, 2e-6);
    // The band p6 .. p7 is 1 at both edges; p7 + p8 gives 0.
    EXPECT_EQ(ShadowHighlightReference::shadowMask1(std::pow(0.127f, 1 / 0.45f), 0.0f, 0.127f, 0.31f), 1.0f);
    EXPECT_EQ(ShadowHighlightReference::shadowMask1(0.0f, 0.0f, 0.127f, 0.0f), 1.0f);
}

TEST(ShadowHighlightReference, PlainLumaOfTheSamplesThemselves) {
    struct Case {
        float r, g, b, expected;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.5f, 0.4922451f},
        // A negative luma is kept: its gamma is NaN, so the second mask is 1.
        {-1.0f, 0.0f, 0.0f, -0.1942549f},
        // A luma of exactly 0, or NaN, takes its channels clamped to 0.
        {-1.0f, 0.385426372f, 0.0f, 0.504f * 0.385426372f + 0.0627451f},
        {std::nanf(""), 0.5f, 0.5f, 0.3637451f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::plainLuma(c.r, c.g, c.b), c.expected, 1e-6) << c.r << " " << c.g;
    EXPECT_EQ(ShadowHighlightReference::shadowMask1(-0.1942549f, -1.0f, 0.127f, 0.31f), 1.0f);
}

TEST(ShadowHighlightReference, RemapPieces) {
    EXPECT_EQ(ShadowHighlightReference::remap(38, 50), 0.14921875f);
    EXPECT_FLOAT_EQ(ShadowHighlightReference::remap(-256, 50), -0.425f);
    EXPECT_FLOAT_EQ(ShadowHighlightReference::remap(512, 50), 1.425f);
    EXPECT_FLOAT_EQ(ShadowHighlightReference::remap(128, 50), 0.5f);
    // A gentle gain, so the logistic piece is not flat at 0.15 and 0.85 in float.
    const float lo = ShadowHighlightReference::remap(39, 5), hi = ShadowHighlightReference::remap(217, 5);
    EXPECT_GT(lo, 0.15f);
    EXPECT_LT(lo, 0.16f);
    EXPECT_LT(hi, 0.85f);
    EXPECT_GT(hi, 0.84f);
    EXPECT_TRUE(std::isnan(ShadowHighlightReference::remap(100, 0)));
    EXPECT_FLOAT_EQ(ShadowHighlightReference::remap(218, 0), 218.0f / 512 + 0.425f);
}

TEST(ShadowHighlightReference, FirstChainLevelExample) {
    const float planes[3] = {0.35f, 0.45f, 0.55f}, upCoarse[3] = {0.25f, 0.25f, 0.25f};
    EXPECT_NEAR(ShadowHighlightReference::firstChainLevel(0.3f, planes, upCoarse, 0.5f, 0.5f), 0.788f, 1e-6);
    // Guide 0.5: plane 1 alone; guide -0.75 extrapolates below plane 0.
    EXPECT_NEAR(ShadowHighlightReference::firstChainLevel(0.5f, planes, upCoarse, 0.5f, 0.5f),
                0.5f + 1.2f * (0.2f * 1.5f), 1e-6);
    EXPECT_NEAR(ShadowHighlightReference::firstChainLevel(-0.75f, planes, upCoarse, 0.5f, 0.5f),
                0.5f + 1.2f * (0.15f + (0.3f - 0.15f) * -1.5f), 1e-6);
}

TEST(ShadowHighlightReference, TonePlaneValues) {
    // The render stage's p1 = 4, p2 = 50, p3 = 1, p5 = 4.5: tone levels 0, 1/3, 2/3, 1.
    const ShadowHighlightArguments a;
    struct Case {
        float intensity;
        int k;
        float expected;
    };
    const Case cases[] = {
        // I = 0: no soft term, the table alone at -256 k.
        {0.0f, 0, 0.075f},
        {0.0f, 1, -0.425f},
        {0.0f, 3, -1.425f},
        // I = 0.1056951 (a grey of 0.05): position 81, the logistic piece for plane 0.
        {0.1056951f, 0, 0.5030945f},
        {0.1056951f, 1, 0.08622547f},
        // NaN and infinities: exp gives 0, so the soft term is 0.1 and the position 0.
        {std::nanf(""), 0, 0.525f},
        {std::nanf(""), 2, -0.475f},
        {INFINITY, 0, 0.525f},
        {-INFINITY, 0, 0.525f},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::tonePlane(c.intensity, c.k, a), c.expected, 2e-6)
            << c.intensity << " plane " << c.k;
    ShadowHighlightArguments half = a;
    half.p3 = 0.5f;
    EXPECT_NEAR(ShadowHighlightReference::tonePlane(0.0f, 1, half), 0.5f / 3 - 0.425f, 2e-6);

    // I = 0.5, p3 = 0.5, soft term 0.44995914 after p5: levels 0 and 1 at
    // table position 128 for two levels; for one level the levels 0 and 1 at
    // position 0; for p1 = 0 (the default) the levels 0 and -1 at position 0.
    struct LevelCase {
        int p1, k;
        float expected;
    };
    const LevelCase levels[] = {
        {2, 0, 0.22497957f + 0.5f},  {2, 1, 0.72497957f - 0.175f}, {1, 0, 0.22497957f + 0.075f},
        {1, 1, 0.72497957f - 0.425f}, {0, 0, 0.22497957f + 0.075f}, {0, 1, -0.27502043f - 0.425f},
    };
    for (const LevelCase &c : levels) {
        half.p1 = c.p1;
        EXPECT_NEAR(ShadowHighlightReference::tonePlane(0.5f, c.k, half), c.expected, 2e-6)
            << "p1 " << c.p1 << " plane " << c.k;
    }
}

TEST(ShadowHighlightReference, CoarsestToneBlend) {
    const float planes[4] = {0.1f, 0.3f, 0.6f, 1.0f};
    struct Case {
        float intensity, expected;
    };
    // p1 = 4: positions 1.5 (planes 1 and 2), 3 (plane 3), 3.6 (beyond
    // plane 3) and -0.3 (below plane 0).
    const Case cases[] = {{0.5f, 0.45f}, {1.0f, 1.0f}, {1.2f, 1.24f}, {-0.1f, 0.04f}};
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::coarsestToneBlend(c.intensity, planes, 4), c.expected, 1e-6)
            << c.intensity;
    EXPECT_TRUE(std::isnan(ShadowHighlightReference::coarsestToneBlend(std::nanf(""), planes, 4)));
    // Below three levels planes 0 and 1 are blended at 0.25 (p1 - 1): 0.25
    // for two levels, 0 for one, extrapolated below plane 0 for 0 and -3.
    const Case fewer[] = {{2, 0.15f}, {1, 0.1f}, {0, 0.05f}, {-3, -0.1f}};
    for (const Case &c : fewer)
        EXPECT_NEAR(ShadowHighlightReference::coarsestToneBlend(0.25f, planes, int(c.intensity)), c.expected, 1e-6)
            << c.intensity;
}

TEST(ShadowHighlightReference, ToneLevelRecurrence) {
    // Laplacians 0.1 (plane 0) and 0.2 (plane 1) over an upsampled 0.2.
    const float planes[4] = {0.4f, 0.7f, 0.9f, 1.0f}, upCoarse[4] = {0.3f, 0.5f, 0.8f, 0.95f};
    struct Case {
        float intensity, expected;
    };
    const Case cases[] = {
        {0.25f, 0.2f + 0.25f * 0.1f + 0.75f * 0.2f},  // position 0.75 between planes 0 and 1
        {-0.2f, 0.2f + 1.6f * 0.1f - 0.6f * 0.2f},    // position -0.6 extrapolates below plane 0
        {0.5f, 0.2f + 0.5f * 0.2f + 0.5f * 0.1f},     // position 1.5 between planes 1 and 2
    };
    for (const Case &c : cases)
        EXPECT_NEAR(ShadowHighlightReference::toneLevel(c.intensity, planes, upCoarse, 0.2f, 4), c.expected, 1e-6)
            << c.intensity;
}

TEST(ShadowHighlightReference, ToneLevelZero) {
    const ShadowHighlightArguments a;
    // I = 0: plane 0 alone, its tone value remap(0) = 0.075 less the upsampled 0.05.
    const float upLow[4] = {0.05f, 0, 0, 0};
    EXPECT_NEAR(ShadowHighlightReference::toneLevelZero(0.0f, upLow, 0.3f, a), 0.325f, 1e-6);
    // I = 0.5: position 1.5, table position 384; the soft term is
    // (0.2 / (exp(-10) + 1) - 0.1) * 4.5 = 0.44995914, tone values
    // s + 0.5 (plane 1) and s - 0.175 (plane 2).
    const float upMid[4] = {0, 0.9f, 0.2f, 0};
    EXPECT_NEAR(ShadowHighlightReference::toneLevelZero(0.5f, upMid, 0.1f, a), 0.16245914f, 2e-6);
    // I = 10: exp underflows (soft term 0.45), the position 30 clamps to
    // planes 2 and 3 with weight 28 and the table position to 768.
    const float zero[4] = {0, 0, 0, 0};
    EXPECT_NEAR(ShadowHighlightReference::toneLevelZero(10.0f, zero, 0.0f, a), 0.525f * 28 - 27 * 1.375f, 1e-5);
}

TEST(ShadowHighlightReference, ShadowColorOfOneChannel) {
    EXPECT_NEAR(ShadowHighlightReference::shadowColor(0.2f, 0.4f, 0.5f, 0.1f), 0.4f, 1e-6);
    EXPECT_EQ(ShadowHighlightReference::shadowColor(0.2f, -0.4f, 0.5f, 0.1f), 0.0f);
    // Zero intensity: 0/0 gives 0, a positive product +inf.
    EXPECT_EQ(ShadowHighlightReference::shadowColor(0.0f, 0.4f, 0.5f, 0.0f), 0.0f);
    EXPECT_EQ(ShadowHighlightReference::shadowColor(0.2f, 0.4f, 0.5f, 0.0f), INFINITY);
}
