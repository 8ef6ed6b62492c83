/*
 * Checks two adjustments that change a buffer in place: a colour matrix with offset, mixed in by
 * an amount, and a gain and offset on luma. Small filled buffers go through a call and single
 * pixels are compared with values worked out by hand, covering clamping, rounding, empty areas and
 * float samples.
 */
#include "PostRenderColorAdjustments.h"

#include <gtest/gtest.h>

#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

std::array<float, 9> const kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
std::array<float, 3> const kNoOffset = {0, 0, 0};

TEST(ApplyColorMatrixBlend, AmountZeroKeepsAmountOneApplies)
{
    // Rows give the outputs, so red becomes 3000 + 10, green 2000 + 20 and blue 1000 + 30.
    std::array<float, 9> const swap = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    std::array<float, 3> const offset = {10, 20, 30};
    auto b = rawtest::MakeRgb16(3, 2);
    rawtest::Fill16(b, {1000, 2000, 3000});
    ApplyColorMatrixBlend({}, b, swap, offset, 0.0f);
    EXPECT_EQ(Pixel16(b, 2, 1), (Rgb{1000, 2000, 3000}));
    ApplyColorMatrixBlend({}, b, swap, offset, 1.0f);
    EXPECT_EQ(Pixel16(b, 2, 1), (Rgb{3010, 2020, 1030}));
}

TEST(ApplyColorMatrixBlend, ResultsAreLimitedToTheSampleRange)
{
    // Red doubles to 80000 and stops at 65535, while green turns to -1000 and stops at 0. The
    // 8-bit buffer below limits 400 to 255 in the same way.
    std::array<float, 9> const m = {2, 0, 0, 0, -1, 0, 0, 0, 1};
    auto b = rawtest::MakeRgb16(1, 1);
    rawtest::Fill16(b, {40000, 1000, 7});
    ApplyColorMatrixBlend({}, b, m, kNoOffset, 1.0f);
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{65535, 0, 7}));

    auto b8 = rawtest::MakeBuffer(IntRect(0, 0, 1, 1), 1);
    rawtest::At8(b8, 0, 0, 0) = 200;
    rawtest::At8(b8, 0, 0, 1) = 10;
    ApplyColorMatrixBlend({}, b8, m, kNoOffset, 1.0f);
    EXPECT_EQ(rawtest::At8(b8, 0, 0, 0), 255);
    EXPECT_EQ(rawtest::At8(b8, 0, 0, 1), 0);
}

TEST(AdjustLumaYuv, NeutralSettingsLoseAtMostOneUnit)
{
    auto b = rawtest::MakeRgb16(2, 1);
    rawtest::SetPixel16(b, 0, 0, {65535, 65535, 65535});
    rawtest::SetPixel16(b, 1, 0, {12345, 23456, 34567});
    AdjustLumaYuv({}, b, {1.0f, 0.0f});
    // The trip through YUV and back may cost a unit even with gain 1 and offset 0, as white's
    // green shows.
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{65535, 65534, 65535}));
    Rgb const p = Pixel16(b, 1, 0);
    EXPECT_NEAR(p[0], 12345, 1);
    EXPECT_NEAR(p[1], 23456, 1);
    EXPECT_NEAR(p[2], 34567, 1);
}

TEST(AdjustLumaYuv, GainZeroSetsGreyToTheOffset)
{
    auto b = rawtest::MakeRgb16(2, 2);
    rawtest::Fill16(b, {30000, 30000, 30000});
    AdjustLumaYuv({}, b, {0.0f, 5000.0f});
    Rgb const p = Pixel16(b, 1, 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[size_t(c)], 5000, 1);
}

TEST(PostRenderColorAdjustments, EmptyAreaAndFloatBuffersAreLeftAlone)
{
    auto empty = rawtest::MakeRgb16(0, 3);
    ApplyColorMatrixBlend({}, empty, kIdentity, kNoOffset, 1.0f);
    AdjustLumaYuv({}, empty, {1.0f, 0.0f});

    auto f = rawtest::MakeBuffer(IntRect(0, 0, 2, 2), 4);
    rawtest::AtF(f, 1, 1, 0) = 0.25f;
    // The offset of 1000 and the gain of 2 below would visibly change the sample if float buffers
    // were processed.
    ApplyColorMatrixBlend({}, f, kIdentity, {1000, 0, 0}, 1.0f);
    AdjustLumaYuv({}, f, {2.0f, 0.0f});
    EXPECT_EQ(rawtest::AtF(f, 1, 1, 0), 0.25f);
}

}  // namespace
