// Tone table application: the gain pair, the 16-bit curve, the image forms and
// the rebasing of a pair through the base tone curve.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "BasicRenderDNG.h"
#include "Image.h"
#include "PixelOrganization.h"
#include "RawCurveTables.h"
#include "ToneCurveMath.h"
#include "ToneLutPair.h"

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Rgb
{
    float r, g, b;
};

// One pixel through ApplyToneLutPair.
Rgb MapPixel(Rgb in, ToneLutPair const& pair)
{
    // The output is separate from the input here; the flat field test below covers the call in
    // place.
    Rgb out{};
    BasicRenderDNG::ApplyToneLutPair(&in.r, &in.g, &in.b, &out.r, &out.g, &out.b, 1, pair.lowHalf, pair.highHalf,
                                     int(pair.size()));
    return out;
}

// One gain for inputs up to 1 and another above, so a result tells which half was read.
ToneLutPair ConstantGainPair(float lowGain, float highGain, std::size_t n = 65536)
{
    ToneLutPair pair(n);
    pair.lowHalf.assign(n, lowGain);
    pair.highHalf.assign(n, highGain);
    return pair;
}

// A pair with a real shape: exposure, highlights, shadows and contrast.
ToneLutPair ShapedPair()
{
    // Each builder multiplies its gains into those already there. All the curves are therefore
    // read at the original input x, not at the output of the curve before.
    ToneLutPair pair;
    ExposureCurveCoefficients record;
    // The record is required by the signature and is not used here.
    BasicRenderDNG::ExposureDNGEXPLUT(pair.lowHalf, pair.highHalf, 65536, record, 0.7f, 1.0f, 1.0f);
    BasicRenderDNG::HighlightsDNGLUT(pair.lowHalf, pair.highHalf, 65536, -60.0f, 0.8f, 0.3f, 0.6f);
    BasicRenderDNG::ShadowsDNGLUT(pair.lowHalf, pair.highHalf, 65536, 40.0f, 0.1f, 0.3f, 0.5f);
    BasicRenderDNG::ContrastDNGLUT(pair.lowHalf, pair.highHalf, 65536, 30.0f, 0.4f);
    return pair;
}

}  // namespace

// After the three channels have been mapped separately, the largest and the smallest are kept and
// the middle one is placed between them in the same proportion as in the input. This keeps the hue
// from drifting through a curve.
TEST(KeepRatio, ReplacesTheMiddleChannelByTheFirstMatchingCase)
{
    struct Case
    {
        Rgb in;
        Rgb mapped;
        Rgb expected;
    };
    // Mapped values (0.9, 0.5, 0.1): the middle one is replaced so that it sits
    // in the proportion its input had between the largest and the smallest.
    Case const cases[] = {
        {{0.8f, 0.6f, 0.4f}, {0.9f, 0.5f, 0.1f}, {0.9f, 0.5f, 0.1f}},       // 1: r > g > b
        {{0.8f, 0.7f, 0.4f}, {0.9f, 0.5f, 0.1f}, {0.9f, 0.7f, 0.1f}},       // 1: G from R and B
        {{0.2f, 0.8f, 0.5f}, {0.1f, 0.9f, 0.3f}, {0.1f, 0.9f, 0.5f}},       // 2: g > b > r
        {{0.2f, 0.4f, 0.6f}, {0.1f, 0.3f, 0.9f}, {0.1f, 0.5f, 0.9f}},       // 4: r <= g <= b
        {{0.6f, 0.2f, 0.4f}, {0.9f, 0.1f, 0.2f}, {0.9f, 0.1f, 0.5f}},       // 5: g <= b <= r
        {{0.4f, 0.6f, 0.2f}, {0.2f, 0.9f, 0.1f}, {0.5f, 0.9f, 0.1f}},       // 6: b <= r <= g
        {{0.5f, 0.5f, 0.2f}, {0.7f, 0.7f, 0.3f}, {0.7f, 0.7f, 0.3f}},       // r = g > b: case 6, R stays G
        {{0.5f, 0.5f, 0.5f}, {0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}},       // grey: unchanged
    };
    for (Case const& c : cases)
    {
        // KeepRatio changes its last three arguments, so it gets a copy of the mapped values.
        Rgb out = c.mapped;
        // Second row: G sat at (0.7 - 0.4) / (0.8 - 0.4) = 0.75 of the span, so it becomes 0.1 +
        // 0.75 x 0.8 = 0.7. For grey that span is 0, hence the row that expects no change.
        ToneCurveMath::KeepRatio(c.in.r, c.in.g, c.in.b, out.r, out.g, out.b);
        EXPECT_NEAR(out.r, c.expected.r, 1e-6f);
        EXPECT_NEAR(out.g, c.expected.g, 1e-6f);
        EXPECT_NEAR(out.b, c.expected.b, 1e-6f);
    }
}

TEST(KeepRatio, CaseThreeRebuildsRed)
{
    // b > r > g: R = G + (r - g)/(b - g) (B - G) = 0.1 + (0.4/0.6) 0.8.
    float R = 0.3f, G = 0.1f, B = 0.9f;
    // Largest and smallest input select the case, not the mapped values. Blue and green must come
    // back untouched.
    ToneCurveMath::KeepRatio(0.6f, 0.2f, 0.8f, R, G, B);
    EXPECT_NEAR(R, 0.1f + 0.4f / 0.6f * 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(G, 0.1f);
    EXPECT_FLOAT_EQ(B, 0.9f);
}

// L is 0.75, so the channels move towards it by the factor (1 - 0.75) / (1.2 - 0.75) = 0.556. That
// gives about (1, 0.667, 0.5), with the luminance unchanged.
TEST(KeepUnit, PullsTowardsLuminanceUntilTheLargestIsOne)
{
    float R = 1.2f, G = 0.6f, B = 0.3f;
    ToneCurveMath::KeepUnit(R, G, B);
    float const L = 0.3f * 1.2f + 0.6f * 0.6f + 0.1f * 0.3f;
    EXPECT_NEAR(R, 1.0f, 1e-6f);
    // Every channel moved towards L by the same factor.
    EXPECT_NEAR((G - L) / (R - L), (0.6f - L) / (1.2f - L), 1e-5f);
    EXPECT_NEAR((B - L) / (R - L), (0.3f - L) / (1.2f - L), 1e-5f);
}

// L is 0.48 + 0.72 + 0.02 = 1.22. No pull towards a luminance over 1 can bring the largest channel
// down to 1, so white is the remaining answer.
TEST(KeepUnit, LuminanceOfOneOrMoreGivesWhite)
{
    float R = 1.6f, G = 1.2f, B = 0.2f;
    ToneCurveMath::KeepUnit(R, G, B);
    EXPECT_FLOAT_EQ(R, 1.0f);
    EXPECT_FLOAT_EQ(G, 1.0f);
    EXPECT_FLOAT_EQ(B, 1.0f);
}

// A largest channel of exactly 1 is still in range, so the values are compared exactly.
TEST(KeepUnit, LeavesValuesUpToOneAlone)
{
    float R = 1.0f, G = 0.5f, B = 0.0f;
    ToneCurveMath::KeepUnit(R, G, B);
    EXPECT_EQ(R, 1.0f);
    EXPECT_EQ(G, 0.5f);
    EXPECT_EQ(B, 0.0f);
}

// The identity pair leaves a grey of 1.5 at 1.5, and the step that holds colours to the unit range
// then turns it into white.
TEST(ApplyToneLutPair, IdentityPairKeepsUnitValuesAndClampsAbove)
{
    ToneLutPair const identity;
    struct Case
    {
        Rgb in;
        Rgb expected;
    };
    Case const cases[] = {
        {{0.25f, 0.5f, 0.75f}, {0.25f, 0.5f, 0.75f}},
        {{0.0f, 1.0f, 0.3f}, {0.0f, 1.0f, 0.3f}},
        {{1.5f, 1.5f, 1.5f}, {1.0f, 1.0f, 1.0f}},
        {{0.4f, 0.4f, 0.4f}, {0.4f, 0.4f, 0.4f}},
    };
    for (Case const& c : cases)
    {
        Rgb const out = MapPixel(c.in, identity);
        EXPECT_FLOAT_EQ(out.r, c.expected.r);
        EXPECT_FLOAT_EQ(out.g, c.expected.g);
        EXPECT_FLOAT_EQ(out.b, c.expected.b);
    }
}

// Positive infinity counts as 0, not as 2, while a large finite value such as 1e30 is held to 2.
// So non-finite values must be caught before the range is applied.
TEST(ApplyToneLutPair, NonFiniteAndNegativeInputsCountAsZeroAndLargeAsTwo)
{
    // Gains 0.5 below 1 and 0.25 above: grey 2 maps to 0.5, grey 0 to 0.
    ToneLutPair const pair = ConstantGainPair(0.5f, 0.25f);
    float const inputs[] = {kNaN, kInf, -kInf, -0.5f, 3.0f, 2.0f, 1e30f};
    float const expected[] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < std::size(inputs); ++i)
    {
        Rgb const out = MapPixel({inputs[i], inputs[i], inputs[i]}, pair);
        EXPECT_EQ(out.r, expected[i]) << "input " << inputs[i];
        EXPECT_EQ(out.g, expected[i]);
        EXPECT_EQ(out.b, expected[i]);
    }
    // One bad channel among good ones.
    Rgb const mixed = MapPixel({kNaN, 0.5f, 0.5f}, pair);
    // The bad red becomes 0 and the other two map normally to 0.25: a channel is replaced by
    // itself, not together with its pixel.
    EXPECT_EQ(mixed.r, 0.0f);
    EXPECT_FLOAT_EQ(mixed.g, 0.25f);
}

// The gain of 1.5 gives (1.2, 0.6, 0.3), which already has the proportions of the input. What
// follows is the pull towards L = 0.75 instead of a cut of red alone, which would shift the hue.
TEST(ApplyToneLutPair, SaturatedColourAboveOneKeepsItsHue)
{
    ToneLutPair const pair = ConstantGainPair(1.5f, 1.5f);
    Rgb const out = MapPixel({0.8f, 0.4f, 0.2f}, pair);
    float const L = 0.3f * 1.2f + 0.6f * 0.6f + 0.1f * 0.3f;
    EXPECT_NEAR(out.r, 1.0f, 1e-6f);
    EXPECT_NEAR((out.g - L) / (out.r - L), (0.6f - L) / (1.2f - L), 1e-5f);
    EXPECT_NEAR((out.b - L) / (out.r - L), (0.3f - L) / (1.2f - L), 1e-5f);
}

// A table of two entries makes the weights easy to see: x = 0.25 lies a quarter of the way from 1
// to 3, so the gain is 1.5.
TEST(ApplyToneLutPair, InterpolatesBetweenEntries)
{
    // Two entries: gain 1 at 0 and 3 at 1, so the gain at x is 1 + 2x.
    ToneLutPair pair(2);
    pair.lowHalf = {1.0f, 3.0f};
    Rgb const out = MapPixel({0.25f, 0.25f, 0.25f}, pair);
    EXPECT_FLOAT_EQ(out.r, 0.25f * 1.5f);
}

TEST(ApplyToneLutPair, FlatFieldStaysFlatAndOutputStaysInRange)
{
    ToneLutPair const pair = ShapedPair();
    // The length is one more than 256, so a loop that works in blocks of 4, 8 or 16 pixels has one
    // left over, which must match the others exactly. The buffers are also used in place.
    std::vector<float> red(257, 0.37f), green(257, 0.52f), blue(257, 0.11f);
    BasicRenderDNG::ApplyToneLutPair(red.data(), green.data(), blue.data(), red.data(), green.data(), blue.data(),
                                     uint32_t(red.size()), pair.lowHalf, pair.highHalf, 65536);
    for (std::size_t i = 1; i < red.size(); ++i)
    {
        EXPECT_EQ(red[i], red[0]);
        EXPECT_EQ(green[i], green[0]);
        EXPECT_EQ(blue[i], blue[0]);
    }

    std::mt19937 random(11);
    // The range passes both ends of the table's domain of 0..2, so the limiting on each side is
    // exercised along with the shaped curve.
    std::uniform_real_distribution<float> value(-0.5f, 2.5f);
    std::vector<float> r(4096), g(4096), b(4096), outR(4096), outG(4096), outB(4096);
    for (std::size_t i = 0; i < r.size(); ++i)
    {
        r[i] = value(random);
        g[i] = value(random);
        b[i] = value(random);
    }
    // Three pixels get one non-finite channel each, in a different channel and of a different
    // kind.
    r[7] = kNaN;
    g[8] = kInf;
    b[9] = -kInf;
    BasicRenderDNG::ApplyToneLutPair(r.data(), g.data(), b.data(), outR.data(), outG.data(), outB.data(),
                                     uint32_t(r.size()), pair.lowHalf, pair.highHalf, 65536);
    for (std::size_t i = 0; i < r.size(); ++i)
    {
        for (float v : {outR[i], outG[i], outB[i]})
        {
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

// Both calls with a pixel must throw: a count beyond the tables, and a count of 0. The call
// without pixels returns quietly although its tables are just as short, so the check for no pixels
// comes before the one for length.
TEST(ApplyToneLutPair, RefusesTablesShorterThanTheCount)
{
    ToneLutPair const pair(1000);
    float v = 0.5f;
    EXPECT_THROW(BasicRenderDNG::ApplyToneLutPair(&v, &v, &v, &v, &v, &v, 1, pair.lowHalf, pair.highHalf, 65536),
                 std::invalid_argument);
    EXPECT_THROW(BasicRenderDNG::ApplyToneLutPair(&v, &v, &v, &v, &v, &v, 1, pair.lowHalf, pair.highHalf, 0),
                 std::invalid_argument);
    // Nothing to do for no pixels.
    EXPECT_NO_THROW(BasicRenderDNG::ApplyToneLutPair(&v, &v, &v, &v, &v, &v, 0, pair.lowHalf, pair.highHalf, 65536));
}

// Curve entries are on the 16-bit scale however many there are. Dividing by n - 1 instead would
// turn the entry 13107 of the 16-entry curve into a value far above 1 rather than 0.2.
TEST(ApplyToneCurve16, DividesBy65535WhateverTheLength)
{
    struct Case
    {
        int n;
        int entry;
        float expected;
    };
    Case const cases[] = {{65536, 65535, 1.0f}, {256, 65535, 1.0f}, {16, 13107, 0.2f}, {65536, 0, 0.0f}};
    for (Case const& c : cases)
    {
        // A constant curve gives the same result at any index, so the three inputs don't matter
        // and the divisor is tested alone.
        std::vector<int> const curve(std::size_t(c.n), c.entry);
        float r = 0.1f, g = 0.7f, b = 0.4f;
        BasicRenderDNG::ApplyToneCurve16(&r, &g, &b, 1, curve, c.n);
        EXPECT_FLOAT_EQ(r, c.expected);
        EXPECT_FLOAT_EQ(g, c.expected);
        EXPECT_FLOAT_EQ(b, c.expected);
    }
}

TEST(ApplyToneCurve16, NaNCountsAsZeroAndInfinitiesClamp)
{
    // A curve of i + 1000, so the value at 0 is distinguishable.
    std::vector<int> curve(65536);
    // The offset of 1000 is cut at 65535 to stay on the scale.
    for (int i = 0; i < 65536; ++i)
        curve[std::size_t(i)] = std::min(i + 1000, 65535);
    float r = kNaN, g = kInf, b = -kInf;
    // Positive infinity ends at the top of this curve, unlike in ApplyToneLutPair, where it counts
    // as 0.
    BasicRenderDNG::ApplyToneCurve16(&r, &g, &b, 1, curve, 65536);
    // Inputs (0, 1, 0) map to (1000, 65535, 1000)/65535; case 6 rebuilds R from
    // B, which it equals.
    EXPECT_FLOAT_EQ(r, 1000.0f / 65535.0f);
    EXPECT_FLOAT_EQ(g, 1.0f);
    EXPECT_FLOAT_EQ(b, 1000.0f / 65535.0f);
}

// 100 entries against a count of 65536: reading at the count given would run past the end of the
// vector.
TEST(ApplyToneCurve16, RefusesShortCurves)
{
    std::vector<int> const curve(100, 0);
    float v = 0.5f;
    EXPECT_THROW(BasicRenderDNG::ApplyToneCurve16(&v, &v, &v, 1, curve, 65536), std::invalid_argument);
}

TEST(ApplyToneCurveToImage, MapsEveryPixelOfTheAreaThroughOutputValues)
{
    // An area of 5 by 3 pixels that does not start at the origin. PixelAt takes coordinates of the
    // area, so a loop that began at 0 would miss it.
    Image<float> image(PixelOrganization(ColorModelRGB, 3, false), IntRect(2, 3, 7, 6));
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
        {
            float* p = image.PixelAt(x, y);
            p[0] = p[1] = p[2] = 0.1f * float(x - 2) + 0.05f * float(y - 3);
        }
    // Spoils one channel in each of two pixels; these are left out of the comparison below and
    // checked on their own.
    image.PixelAt(2, 3)[0] = kNaN;
    image.PixelAt(3, 3)[1] = 4.0f;
    // Output values: the square of the input.
    std::vector<float> curve(4097);
    // With steps of 1/4096, linear interpolation of the square is off by at most 1.5e-8, far below
    // the tolerance of 1e-6.
    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        float const x = float(i) / 4096.0f;
        curve[i] = x * x;
    }
    BasicRenderDNG::ApplyToneCurveToImage(image, curve, 4097);
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
        {
            float const* p = image.PixelAt(x, y);
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_GE(p[c], 0.0f);
                EXPECT_LE(p[c], 1.0f);
            }
            // Skips the two pixels that were altered, (2, 3) and (3, 3).
            if (x > 3 || y > 3)
            {
                float const v = 0.1f * float(x - 2) + 0.05f * float(y - 3);
                EXPECT_NEAR(p[0], v * v, 1e-6f);
                // The input is grey, so the channels must agree exactly, not just nearly.
                EXPECT_EQ(p[1], p[0]);
                EXPECT_EQ(p[2], p[0]);
            }
        }
    // NaN is read as 0, whose square is 0. The 4 in the next pixel is read as 1.
    EXPECT_EQ(image.PixelAt(2, 3)[0], 0.0f);
    EXPECT_FLOAT_EQ(image.PixelAt(3, 3)[1], 1.0f);
}

// These tables hold gains, while ApplyToneCurveToImage takes output values. Passing one kind to
// the other call compiles, since both are vectors of float.
TEST(ApplyToneGainToImage, ValuesOutsideTheTableReadItsEnds)
{
    Image<float> image(PixelOrganization(ColorModelRGB, 3, true), IntRect(0, 0, 3, 1));
    float const values[3][3] = {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, {-0.5f, kNaN, 0.25f}};
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 3; ++c)
            image.PixelAt(x, 0)[c] = values[x][c];
    std::vector<float> const gains(256, 0.5f);
    BasicRenderDNG::ApplyToneGainToImage(image, gains, 256);
    EXPECT_FLOAT_EQ(image.PixelAt(0, 0)[0], 0.25f);
    // The lookup is held to the table's end but the factor is the original 1.5, so the result is
    // 0.75. Limiting the pixel value first would give 0.5.
    EXPECT_FLOAT_EQ(image.PixelAt(1, 0)[0], 0.75f);
    // This pixel mixes a negative, a NaN and a normal value, so just the output range is required.
    float const* last = image.PixelAt(2, 0);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_GE(last[c], 0.0f);
        EXPECT_LE(last[c], 1.0f);
    }
}

// Three reasons for refusal: a sample type other than float, a channel count other than that of
// RGB, and a count of 257 for a table of 256.
TEST(ToneImageForms, RefuseBuffersThatAreNotFloatRgb)
{
    std::vector<float> const table(256, 1.0f);
    Image<unsigned short> sixteen(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 4));
    EXPECT_THROW(BasicRenderDNG::ApplyToneCurveToImage(sixteen, table, 256), std::invalid_argument);
    EXPECT_THROW(BasicRenderDNG::ApplyToneGainToImage(sixteen, table, 256), std::invalid_argument);
    Image<float> grey(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 4, 4));
    EXPECT_THROW(BasicRenderDNG::ApplyToneCurveToImage(grey, table, 256), std::invalid_argument);
    Image<float> rgb(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, 4, 4));
    EXPECT_THROW(BasicRenderDNG::ApplyToneGainToImage(rgb, table, 257), std::invalid_argument);
}

namespace
{

// An output table that inverts the base tone curve: entry k is the level whose
// base tone value is k/(n - 1).
std::vector<int> InverseBaseToneTable(uint32_t n)
{
    std::vector<int> table(n);
    double const last = double(n - 1);
    for (uint32_t k = 0; k < n; ++k)
    {
        double lo = 0.0, hi = 1.0;
        // Bisection, which relies on a base curve that rises with its input. Fifty halvings narrow
        // the interval to 2^-50, far finer than one table level.
        for (int step = 0; step < 50; ++step)
        {
            double const mid = 0.5 * (lo + hi);
            (RawCurveTables::baseToneCurve(float(mid)) < k / last ? lo : hi) = mid;
        }
        // Rounded to the nearest level, so an entry can be off by half a level. The tolerances of
        // the test that uses this table have to allow for that.
        table[k] = int(std::lround(lo * last));
    }
    return table;
}

}  // namespace

// Going through the base curve and then through its inverse should cancel out, so an identity pair
// must return almost unchanged.
TEST(RebaseToneLutPair, IdentityThroughTheInverseBaseCurveStaysNearlyIdentity)
{
    uint32_t const n = 4097;
    ToneLutPair pair(n);
    BasicRenderDNG::RebaseToneLutPair(pair.lowHalf, pair.highHalf, n, InverseBaseToneTable(n));
    EXPECT_EQ(pair.lowHalf[0], 1.0f);
    for (uint32_t i = 1; i < n; ++i)
    {
        float const x = float(i) / float(n - 1);
        // The tolerance is 2.5 levels of 1/4096, about 0.0006: the output table holds whole levels
        // and its rounding passes into the result.
        EXPECT_NEAR(pair.lowHalf[i] * x, x, 2.5f / float(n - 1)) << i;
    }
    // The high curve is moved to meet the low one at 1.
    EXPECT_NEAR(pair.highHalf[0], pair.lowHalf[n - 1], 1e-6f);
}

TEST(RebaseToneLutPair, LowCurveBecomesOutputOfTheBaseCurve)
{
    // An identity output table: the low curve becomes B(x) gain(B(x)).
    uint32_t const n = 1025;
    // Gains of 0.5 in the low half, so the expected curve is half the base curve. The factor shows
    // that the pair's own gains take part.
    ToneLutPair pair(n);
    for (uint32_t i = 0; i < n; ++i)
        pair.lowHalf[i] = 0.5f;
    std::vector<int> output(n);
    for (uint32_t i = 0; i < n; ++i)
        output[i] = int(i);
    BasicRenderDNG::RebaseToneLutPair(pair.lowHalf, pair.highHalf, n, output);
    for (uint32_t i = 1; i < n; i += 64)
    {
        float const x = float(i) / float(n - 1);
        // Multiplied by x to get back from gain to curve value. The sampling starts at 1 because
        // entry 0 carries no curve information.
        EXPECT_NEAR(pair.lowHalf[i] * x, 0.5f * RawCurveTables::baseToneCurve(x), 1.5f / float(n - 1));
    }
    EXPECT_EQ(pair.lowHalf[0], 1.0f);
}

// The pair is long enough for the count, so the output table of 1000 entries is what causes the
// refusal.
TEST(RebaseToneLutPair, RefusesShortTables)
{
    ToneLutPair pair(65536);
    std::vector<int> const output(1000, 0);
    EXPECT_THROW(BasicRenderDNG::RebaseToneLutPair(pair.lowHalf, pair.highHalf, 65536, output), std::invalid_argument);
}
