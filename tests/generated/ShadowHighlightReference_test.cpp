#include "ShadowHighlightReference.h"

#include <gtest/gtest.h>

#include <cmath>

// The reference's pieces against the published example values; the pipeline
// is compared with the reference as a whole.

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
