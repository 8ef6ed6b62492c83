/*
 * Pins down the look adjustments from the single operations up to the whole record. Saturation,
 * warmth and tint gains and channel gains are checked first against fixed numbers.
 * ApplyRawLookAdjustments is then run with one or two fields set, so that its result can be traced
 * back to those operations. Last, the square-wise variant, which reads from a separate source,
 * must reproduce the in-place result sample for sample.
 */
#include "RawLookAdjustments.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "ContrastAndSharpening.h"
#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

Rgb Saturated(Rgb const& in, int percent)
{
    auto b = rawtest::MakeRgb16(1, 1);
    rawtest::SetPixel16(b, 0, 0, in);
    EXPECT_TRUE(AdjustSaturation16(b, percent));
    return Pixel16(b, 0, 0);
}

TEST(AdjustSaturation16, Vectors)
{
    // A plain stretch from the mean 233.3 would give -33 for the first channel at 200 percent; the
    // expected values stay positive instead.
    EXPECT_EQ(Saturated({100, 200, 400}, 200), (Rgb{1, 176, 525}));
    // At 50 percent each channel moves about half way to the mean: 100 goes to 166.7 and 400 to
    // 316.7.
    EXPECT_EQ(Saturated({100, 200, 400}, 50), (Rgb{167, 217, 316}));
    // Evenly spaced channels come back unchanged even at 200 percent, where a plain stretch would
    // give 0, 200, 400.
    EXPECT_EQ(Saturated({100, 200, 300}, 200), (Rgb{100, 200, 300}));
    EXPECT_EQ(Saturated({100, 200, 400}, 100), (Rgb{100, 200, 400}));
    // At 0 percent all channels take the mean, 701 / 3 = 233.67, with the fraction dropped.
    EXPECT_EQ(Saturated({100, 200, 401}, 0), (Rgb{233, 233, 233}));
}

TEST(AdjustSaturation16, ExtremePercentagesStayInRange)
{
    // Percentages near the ends of the int range, where a 32-bit product with a sample value would
    // overflow.
    Rgb const up = Saturated({100, 30000, 65000}, 2147483647);
    Rgb const down = Saturated({100, 30000, 65000}, -2147483647);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_GE(up[size_t(c)], 0);
        EXPECT_LE(down[size_t(c)], 65535);
    }
    auto b8 = rawtest::MakeBuffer(IntRect(0, 0, 1, 1), 1);
    EXPECT_FALSE(AdjustSaturation16(b8, 150));
}

struct Gains
{
    float r, g, b;
};

// Returns the three output arguments as one value. The scale is centred on 100, which is neutral;
// below it is cool, above it is warm.
Gains Warmth(int v)
{
    Gains g{};
    WarmthGains(v, g.r, g.g, g.b);
    return g;
}

Gains Tint(int v)
{
    Gains g{};
    TintGains(v, g.r, g.g, g.b);
    return g;
}

TEST(WarmthAndTintGains, NeutralAndEndPoints)
{
    Gains const n = Warmth(100), t = Tint(100);
    EXPECT_EQ(n.r, 1.0f);
    EXPECT_EQ(n.g, 1.0f);
    EXPECT_EQ(n.b, 1.0f);
    EXPECT_EQ(t.r, 1.0f);
    EXPECT_EQ(t.g, 1.0f);
    EXPECT_EQ(t.b, 1.0f);
    Gains const warm = Warmth(200), cool = Warmth(0);
    // The end points only attenuate: warm takes most from blue, cool takes most from red, and no
    // gain exceeds 1.
    EXPECT_FLOAT_EQ(warm.r, 65520.0f / 65535.0f);
    EXPECT_FLOAT_EQ(warm.g, 62720.0f / 65535.0f);
    EXPECT_FLOAT_EQ(warm.b, 51520.0f / 65535.0f);
    EXPECT_FLOAT_EQ(cool.r, 54908.0f / 65535.0f);
    EXPECT_FLOAT_EQ(cool.g, 60865.0f / 65535.0f);
    EXPECT_FLOAT_EQ(cool.b, 65527.0f / 65535.0f);
    Gains const g99 = Warmth(99);
    EXPECT_LT(g99.r, 1.0f);  // cool colour with weight 1
    // Half way from neutral to the warm end: (1 + 62720 / 65535) / 2 = 0.978523.
    EXPECT_NEAR(Warmth(150).g, 0.978523f, 1e-6f);
}

// Runs the whole adjustment on a flat 3 by 3 image and returns the centre pixel, the only one with
// neighbours on all sides.
Rgb Look(Rgb const& in, RawLookAdjustments v)
{
    auto b = rawtest::MakeRgb16(3, 3);
    rawtest::Fill16(b, in);
    EXPECT_TRUE(ApplyRawLookAdjustments(b, v));
    return Pixel16(b, 1, 1);
}

TEST(ApplyRawLookAdjustments, WarmthAndTintVectors)
{
    RawLookAdjustments v;
    // A detail of -1 switches sharpening off; 0 does not, as ZeroRecordStillSharpens shows.
    v.detail = -1;
    v.warmth = 50;
    // The record counts from 0, so warmth 50 means 150 on the gain scale. Green is 40000 *
    // 0.978523 = 39140.9, stored as 39140.
    EXPECT_EQ(Look({40000, 40000, 40000}, v), (Rgb{39995, 39140, 35722}));
    v.warmth = -50;
    EXPECT_EQ(Look({40000, 40000, 40000}, v), (Rgb{36756, 38574, 39997}));
    v.warmth = 50;
    v.tint = 30;
    EXPECT_EQ(Look({40000, 40000, 40000}, v), (Rgb{39480, 36629, 35720}));
}

TEST(ApplyRawLookAdjustments, TintAloneUsesOnlyTheTintGains)
{
    RawLookAdjustments v;
    v.detail = -1;
    v.tint = 30;
    float r, g, b;
    // Tint 30 in the record is 130 on the gain scale. Warmth stays 0 and must add no gain of its
    // own.
    TintGains(130, r, g, b);
    auto expected = rawtest::MakeRgb16(1, 1);
    rawtest::Fill16(expected, {40000, 40000, 40000});
    ApplyChannelGains16(expected, r, g, b);
    EXPECT_EQ(Look({40000, 40000, 40000}, v), Pixel16(expected, 0, 0));
}

TEST(ApplyRawLookAdjustments, SaturationMinusHundredGivesGrey)
{
    RawLookAdjustments v;
    v.detail = -1;
    // A saturation of -100 corresponds to 0 percent in AdjustSaturation16, hence the same grey
    // 233.
    v.saturation = -100;
    EXPECT_EQ(Look({100, 200, 401}, v), (Rgb{233, 233, 233}));
}

TEST(ApplyRawLookAdjustments, ZeroRecordStillSharpens)
{
    auto a = rawtest::MakeRgb16(30, 30);
    rawtest::FillNoise16(a, 11);
    auto b = rawtest::MakeRgb16(30, 30);
    b.CopyFrom(b.area, a);
    ApplyRawLookAdjustments(a, RawLookAdjustments{});
    // The sharpening that a record of zeros stands for; changing these defaults in the filter must
    // be matched here.
    SharpenThreeBox16(b, 120, 2, 6);
    EXPECT_EQ(rawtest::Samples16(a), rawtest::Samples16(b));

    auto c = rawtest::MakeRgb16(30, 30);
    rawtest::FillNoise16(c, 11);
    auto const before = rawtest::Samples16(c);
    RawLookAdjustments off;
    off.detail = -1;
    ApplyRawLookAdjustments(c, off);
    EXPECT_EQ(rawtest::Samples16(c), before);
}

TEST(ApplyRawLookAdjustments, ContrastHundredIsGlobalHundredOneIsLocal)
{
    RawLookAdjustments v;
    v.detail = -1;
    v.contrast = 100;
    auto g = rawtest::MakeRgb16(30, 30);
    rawtest::Fill16(g, {16384, 16384, 16384});
    ApplyRawLookAdjustments(g, v);
    EXPECT_EQ(Pixel16(g, 0, 0), (Rgb{10240, 10240, 10240}));  // border changed: global
    v.contrast = 101;
    auto l = rawtest::MakeRgb16(30, 30);
    // Noise gives the local path something to change. An equal first sample with unequal images
    // means that the inside moved while the corner did not.
    rawtest::FillNoise16(l, 8);
    auto const before = rawtest::Samples16(l);
    ApplyRawLookAdjustments(l, v);
    auto const after = rawtest::Samples16(l);
    EXPECT_EQ(after[0], before[0]);  // border kept: local
    EXPECT_NE(after, before);
}

TEST(ApplyRawLookAdjustments, OtherSampleSizesPassUnchanged)
{
    auto b8 = rawtest::MakeBuffer(IntRect(0, 0, 30, 30), 1);
    rawtest::At8(b8, 15, 15, 0) = 100;
    RawLookAdjustments v{50, 150, 10, 30, -20};
    // Success is reported although nothing is done, unlike AdjustSaturation16, which returns false
    // for one-byte samples.
    EXPECT_TRUE(ApplyRawLookAdjustments(b8, v));
    EXPECT_EQ(rawtest::At8(b8, 15, 15, 0), 100);
    EXPECT_EQ(rawtest::At8(b8, 15, 16, 0), 0);
}

TEST(ApplyChannelGains, SaturateAndRefuse)
{
    auto b = rawtest::MakeRgb16(1, 1);
    rawtest::SetPixel16(b, 0, 0, {40000, 40000, 12345});
    EXPECT_TRUE(ApplyChannelGains16(b, 2.0f, -1.0f, 1.0f));
    // 40000 * 2 = 80000 saturates at 65535, and the negative gain gives 0. The float variant
    // clamps to 0 and 1 in the same way.
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{65535, 0, 12345}));
    auto f = rawtest::MakeBuffer(IntRect(0, 0, 1, 1), 4);
    rawtest::AtF(f, 0, 0, 0) = 0.75f;
    rawtest::AtF(f, 0, 0, 1) = 0.5f;
    EXPECT_FALSE(ApplyChannelGains16(f, 2.0f, 1.0f, 1.0f));
    EXPECT_TRUE(ApplyChannelGainsFloat(f, 2.0f, 0.5f, -1.0f));
    EXPECT_EQ(rawtest::AtF(f, 0, 0, 0), 1.0f);
    EXPECT_EQ(rawtest::AtF(f, 0, 0, 1), 0.25f);
    EXPECT_EQ(rawtest::AtF(f, 0, 0, 2), 0.0f);
    EXPECT_FALSE(ApplyChannelGainsFloat(b, 2.0f, 1.0f, 1.0f));
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{65535, 0, 12345}));
}

// The whole-image result and the square-by-square result must agree exactly.
TEST(ApplyRawLookAdjustmentsToSquare, SquaresMatchTheWholeImage)
{
    // The origin is not zero and neither 130 nor 97 is a multiple of 32, so offsets and partial
    // blocks are covered too.
    IntRect const area(3, 5, 3 + 130, 5 + 97);
    auto source = rawtest::MakeBuffer(area);
    rawtest::FillNoise16(source, 21, 2000, 60000);
    for (RawLookAdjustments v : {RawLookAdjustments{30, 160, 40, 20, -10}, RawLookAdjustments{-20, 60, 0, 0, 0}})
    {
        auto whole = rawtest::MakeBuffer(area);
        whole.CopyFrom(area, source);
        ApplyRawLookAdjustments(whole, v);

        auto squares = rawtest::MakeBuffer(area);
        for (IntRect const& part : area.DivideIntoBlocks(32))
        {
            // The view writes into the pixels of squares, which is why squares can be compared as
            // a whole afterwards. The source stays unadjusted, so neighbours read across a block
            // edge are still original values.
            BFImageBuffer view(squares, part);
            ASSERT_TRUE(ApplyRawLookAdjustmentsToSquare(source, view, v));
        }
        ASSERT_EQ(rawtest::Samples16(squares), rawtest::Samples16(whole));
    }
}

TEST(ApplyRawLookAdjustmentsToSquare, SquareOutsideTheSourceIsRefused)
{
    auto source = rawtest::MakeRgb16(20, 20);
    // Covers 15 to 25 on both axes, so it overlaps the source but runs past its end at 20.
    auto other = rawtest::MakeRgb16(10, 10, 15, 15);
    EXPECT_THROW(ApplyRawLookAdjustmentsToSquare(source, other, RawLookAdjustments{}), std::invalid_argument);
}

}  // namespace
