/*
 * Checks Lanczos image scaling in the order its stages build on one another: the tap count and
 * lookup table, the normalised weights made from them for one axis, the rounding of float rows to
 * samples, and then the complete scaler. The early stages are compared with hand-worked numbers.
 * The complete scaler is compared with a reference implementation, or with itself under tiling,
 * cropping and flat input. Rectangles are half-open, and positions are measured in source pixels
 * whose centres lie on whole numbers. The kernel tests share one lookup table, which is itself
 * checked against a freshly built one.
 */
#include "BFImageUtilsLanczos.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "BFImageUtilsScaling.h"
#include "ScalingReference.h"
#include "ScalingTestImages.h"

using namespace BFImageUtils;
using scaling_test::MaxDifference;
using scaling_test::ReferenceConvert;
using scaling_test::ReferenceLanczosAdapt;
using scaling_test::SamePixels;

// ---- Tap count and table

struct TapCase
{
    // Source size divided by destination size, so values above 1 reduce the image. For example,
    // 110 pixels scaled to 100 give 1.1.
    float scale;
    // Number of source pixels along the axis, which caps the tap count.
    int size;
    int taps;
};

class NumberOfTapsTest : public ::testing::TestWithParam<TapCase>
{
};

TEST_P(NumberOfTapsTest, MatchesTheRule)
{
    EXPECT_EQ(NumberOfTaps(3, GetParam().scale, GetParam().size), GetParam().taps);
}

// The vectors fit 2 * ceil(2 * max(scale, 1)), cut to the largest even number not above size.
// Scale 1.1 gives 2 * ceil(2.2) = 6. Scale 2.6 would give 12, but size 9 cuts it to 8. A size of 1
// leaves 0 taps, so callers must cope with an axis that has no window.
INSTANTIATE_TEST_SUITE_P(Vectors, NumberOfTapsTest,
                         ::testing::Values(TapCase{0.5f, 100, 4}, TapCase{1.0f, 100, 4}, TapCase{1.1f, 100, 6},
                                           TapCase{2.0f, 100, 8}, TapCase{2.6f, 9, 8}, TapCase{3.0f, 7, 6},
                                           TapCase{3.0f, 8, 8}, TapCase{3.0f, 5, 4}, TapCase{4.0f, 400, 16},
                                           TapCase{2.0f, 1, 0}));

// Entry i holds the kernel at x = i * 3 / 8191, so the whole table covers x from 0 to 3. The first
// zero crossing falls between entry 2730 (x = 0.9999) and entry 2731 (x = 1.0002), and the second
// lies just after 5460, which is why the loop has these bounds.
TEST(LanczosLUTTest, SpansTheKernelFromOneToZero)
{
    std::shared_ptr<float[]> lut = GetLanczosLUT(3);
    EXPECT_EQ(lut[0], 1.0f);
    EXPECT_EQ(lut[kLanczosLUTSize - 1], 0.0f);
    EXPECT_NEAR(lut[2730], 0.0f, 1e-3f);  // x close to 1
    for (int i = 2731; i < 5460; ++i)     // between x = 1 and x = 2
        ASSERT_LT(lut[i], 0.0f) << i;
    EXPECT_NEAR(lut[4096], -0.1351f, 1e-3f);  // x = 1.5
}

TEST(LanczosLUTTest, EveryCallBuildsItsOwnTable)
{
    std::shared_ptr<float[]> a = GetLanczosLUT(3);
    std::shared_ptr<float[]> b = GetLanczosLUT(3);
    // Both pointers are still held here, so the second table cannot have reused the memory of the
    // first, and different addresses prove separate allocations.
    EXPECT_NE(a.get(), b.get());
    for (int i = 0; i < kLanczosLUTSize; ++i)
        ASSERT_EQ(a[i], b[i]);
}

TEST(LanczosLUTTest, SharedTableEqualsAFreshOne)
{
    std::shared_ptr<float[]> fresh = GetLanczosLUT(_numberOfLobes);
    float const* shared = SharedLanczosLUT();
    // Repeated calls must return the same address as well as the same values: the table is handed
    // out as a raw pointer that callers do not own.
    EXPECT_EQ(shared, SharedLanczosLUT());
    for (int i = 0; i < kLanczosLUTSize; ++i)
        ASSERT_EQ(fresh[i], shared[i]);
}

// ---- Kernels

TEST(LanczosKernelTest, UnscaledAxisIsMildlySharpened)
{
    float const p = 50.0f;
    std::vector<float> w(4);
    int anchor = 0;
    // The window is 48 .. 51, which starts at ceil(p) - taps / 2. A distance of 0 .. 2 pixels is
    // spread over the whole table, so a neighbour at distance 1 reads the entry for x = 1.5, about
    // -0.1351, instead of a zero crossing. Normalising by 1 - 2 * 0.1351 = 0.7298 gives 1.3701 in
    // the centre and -0.1850 on each side. An unscaled axis is therefore not an identity copy.
    BuildLanczosAxisKernels(&p, 1, 4, 0, 100, SharedLanczosLUT(), w.data(), 4, &anchor);
    EXPECT_EQ(anchor, 48);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_NEAR(w[1], -0.1850f, 1e-4f);
    EXPECT_NEAR(w[2], 1.3701f, 1e-4f);
    EXPECT_NEAR(w[3], -0.1850f, 1e-4f);
}

TEST(LanczosKernelTest, TapsBeforeTheNearEdgeFoldOntoPixelsAfterIt)
{
    // 2x enlargement: the first column sits 0.25 before the edge pixel 10.
    float const p = 9.75f;
    std::vector<float> w(4);
    int anchor = 0;
    BuildLanczosAxisKernels(&p, 1, 4, 10, 40, SharedLanczosLUT(), w.data(), 4, &anchor);
    EXPECT_EQ(anchor, 10);
    float const* lut = SharedLanczosLUT();
    // Unnormalised weight of source pixel q. Distance 2 maps to the last entry, 8191, and the
    // index is rounded to the nearest one: d = 0.25 gives floor(1023.875 + 0.5) = 1024. Distances
    // of 2 or more weigh nothing, which also keeps the index inside the table.
    auto raw = [&](int q) {
        float const d = std::fabs(p - float(q));
        return d < 2.0f ? lut[int(std::floor(d * 8191.0f / 2.0f + 0.5f))] : 0.0f;
    };
    // Window 8 .. 11: 8 adds to 12, 9 to 11.
    float const expected[4] = {raw(10), raw(11) + raw(9), raw(12) + raw(8), 0.0f};
    float sum = expected[0] + expected[1] + expected[2] + expected[3];
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(w[k], expected[k] / sum) << k;
}

TEST(LanczosKernelTest, TapsBeyondTheFarEdgeRepeatTheEdgePixel)
{
    // Last column of a 2x enlargement of 10 .. 40: a quarter pixel beyond pixel 39.
    float const p = 39.25f;
    std::vector<float> w(4);
    int anchor = 0;
    // The row is moved back to start at 40 - 4 = 36 so that all four taps address pixels inside
    // the interval. The weights then sit at the end of the row, in slots 2 and 3 for pixels 38 and
    // 39.
    BuildLanczosAxisKernels(&p, 1, 4, 10, 40, SharedLanczosLUT(), w.data(), 4, &anchor);
    EXPECT_EQ(anchor, 36);
    float const* lut = SharedLanczosLUT();
    auto raw = [&](int q) {
        float const d = std::fabs(p - float(q));
        return d < 2.0f ? lut[int(std::floor(d * 8191.0f / 2.0f + 0.5f))] : 0.0f;
    };
    // Window 38 .. 41: 40 adds to 39, 41 to 38.
    float const expected[4] = {0.0f, 0.0f, raw(38) + raw(41), raw(39) + raw(40)};
    float const sum = expected[2] + expected[3];
    EXPECT_FLOAT_EQ(w[2], expected[2] / sum);
    EXPECT_FLOAT_EQ(w[3], expected[3] / sum);
}

TEST(LanczosKernelTest, WindowsOutsideTheIntervalStayInsideTheirRow)
{
    // Positions far outside 0 .. 20 with 8 taps: every weight lands in the row
    // and the row still sums to one.
    float const positions[3] = {-30.0f, 10.0f, 50.0f};
    // Prefilled with -1 so that a slot the builder leaves unwritten upsets the sum checked below.
    std::vector<float> w(3 * 8, -1.0f);
    std::vector<int> anchors(3);
    BuildLanczosAxisKernels(positions, 3, 8, 0, 20, SharedLanczosLUT(), w.data(), 8, anchors.data());
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(anchors[i], 0);
        // 20 - 8 = 12 is the last anchor from which 8 taps still end inside the interval.
        EXPECT_LE(anchors[i], 12);
        float sum = 0.0f;
        for (int k = 0; k < 8; ++k)
        {
            ASSERT_TRUE(std::isfinite(w[i * 8 + k]));
            sum += w[i * 8 + k];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << i;
    }
}

// Each table needs one column per tap and one row per output position. The first call asks for 16
// vertical taps from a table 4 wide, and the second for 4 taps from one 3 wide. Both must throw,
// while the third call fits exactly.
TEST(LanczosKernelTest, GenerateXAndYKernelsRejectsSmallTables)
{
    Image<float> intermediate(scaling_test::OrganizationWith(3), IntRect(0, 0, 10, 20));
    Image<unsigned short> destination(scaling_test::OrganizationWith(3), IntRect(0, 0, 10, 5));
    SingleChannelImage<float> x(IntRect(0, 0, 4, 10));
    SingleChannelImage<float> y(IntRect(0, 0, 4, 5));
    SingleChannelImage<float> narrow(IntRect(0, 0, 3, 5));
    float* lut = const_cast<float*>(SharedLanczosLUT());
    // Reducing 20 rows to 5 gives 4.0 and enlarging 5 columns to 10 gives 0.5. The centre is that
    // of the 10 x 5 destination: (10 - 1) / 2 = 4.5 and (5 - 1) / 2 = 2.
    Vector2<float> const scale(0.5f, 4.0f), centre(4.5f, 2.0f);
    EXPECT_THROW(GenerateXAndYKernels(intermediate, destination, x, IntRect(0, 0, 5, 20), Vector2<int>(4, 16), lut,
                                      y, lut, scale, centre, centre),
                 std::invalid_argument);
    EXPECT_THROW(GenerateXAndYKernels(intermediate, destination, x, IntRect(0, 0, 5, 20), Vector2<int>(4, 4), lut,
                                      narrow, lut, scale, centre, centre),
                 std::invalid_argument);
    EXPECT_NO_THROW(GenerateXAndYKernels(intermediate, destination, x, IntRect(0, 0, 5, 20), Vector2<int>(4, 4), lut,
                                         y, lut, scale, centre, centre));
    // Row 0 of the horizontal table: 4 normalised weights.
    float const* row = x.Values(0);
    EXPECT_NEAR(row[0] + row[1] + row[2] + row[3], 1.0f, 1e-5f);
}

// ---- Conversion

TEST(LanczosConvertTest, RoundsHalfUpAndLimits)
{
    // 0.49999997f must become 0, yet adding 0.5f to it in float arithmetic rounds up to 1.0, so a
    // plain floor(v + 0.5f) would fail here. NaN is expected to give the upper limit, not 0.
    std::vector<float> const in = {254.5f, -0.2f, 300.0f, 127.5f, 0.49999997f, 1.5f, 2.5f, 254.49998f,
                                   std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, 77.25f};
    std::vector<unsigned char> out(in.size());
    LanczosConvertRow(in.data(), int64_t(in.size()), static_cast<unsigned char>(255), out.data());
    EXPECT_THAT(out, ::testing::ElementsAre(255, 0, 255, 128, 0, 2, 3, 254, 255, 0, 0, 77));

    // The limit for 16-bit samples is 32768, not 65535, so larger inputs are cut to 32768.
    std::vector<float> const wide = {40000.0f, 32767.5f, 32767.4f, -1.0f, 16383.5f, 1.0f, 0.5f, 65535.0f, 3.5f};
    std::vector<unsigned short> out16(wide.size());
    LanczosConvertRow(wide.data(), int64_t(wide.size()), static_cast<unsigned short>(32768), out16.data());
    EXPECT_THAT(out16, ::testing::ElementsAre(32768, 32768, 32767, 0, 16384, 1, 1, 32768, 4));

    // Float samples are limited to 0 .. 1 without rounding, and NaN again becomes the limit.
    std::vector<float> const unit = {1.2f, -0.01f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f};
    std::vector<float> outF(unit.size());
    LanczosConvertRow(unit.data(), int64_t(unit.size()), 1.0f, outF.data());
    EXPECT_THAT(outF, ::testing::ElementsAre(1.0f, 0.0f, 0.5f, 1.0f, 1.0f));
}

TEST(LanczosConvertTest, VectorLanesAgreeWithTheScalarRule)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> values(-20.0f, 33000.0f);
    // 4099 is 3 more than a multiple of 16, so vectors of 4, 8 or 16 lanes leave a remainder that
    // has to follow the same rule.
    std::vector<float> in(4099);
    for (float& v : in)
        v = values(random);
    // Exact halves and their neighbours.
    for (int i = 0; i < 256; ++i)
    {
        // Steps of 3 share no factor with a power-of-two lane count, so exact halves and their
        // neighbours pass through every lane position. They fill the first 768 entries and cover
        // 0.5 .. 255.5, which also tests the 8-bit limit; most of the random values lie far above
        // it.
        in[i * 3] = float(i) + 0.5f;
        in[i * 3 + 1] = std::nextafter(float(i) + 0.5f, 0.0f);
        in[i * 3 + 2] = std::nextafter(float(i) + 0.5f, 1000.0f);
    }
    std::vector<unsigned short> out16(in.size());
    LanczosConvertRow(in.data(), int64_t(in.size()), static_cast<unsigned short>(32768), out16.data());
    std::vector<unsigned char> out8(in.size());
    LanczosConvertRow(in.data(), int64_t(in.size()), static_cast<unsigned char>(255), out8.data());
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ(out16[i], ReferenceConvert<unsigned short>(in[i], 32768.0)) << in[i];
        ASSERT_EQ(out8[i], ReferenceConvert<unsigned char>(in[i], 255.0)) << in[i];
    }
}

// ---- The scaler

template <typename T>
class LanczosAdaptTest : public ::testing::Test
{
};

using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
// Every test in this suite runs once per sample type. The two integer types go through rounding,
// while float results keep their fractions.
TYPED_TEST_SUITE(LanczosAdaptTest, SampleTypes);

// One mapping to test. The source rectangle is also the whole area of the generated image, so
// folding happens at its edges.
struct ScaleCase
{
    IntRect source;
    IntRect destination;
};

static ScaleCase const kScaleCases[] = {
    {IntRect(0, 0, 64, 48), IntRect(0, 0, 128, 96)},     // enlarge by 2
    {IntRect(0, 0, 64, 48), IntRect(0, 0, 32, 24)},      // reduce by 2
    {IntRect(0, 0, 110, 50), IntRect(0, 0, 100, 50)},    // 1.1 horizontally, unscaled vertically
    {IntRect(3, 5, 203, 105), IntRect(10, 20, 53, 41)},  // about 4.7, offset rectangles
    {IntRect(0, 0, 37, 29), IntRect(-4, 7, 90, 100)},    // odd enlargement
    {IntRect(0, 0, 300, 40), IntRect(0, 0, 31, 13)},     // strong reduction, taps capped by the height
    {IntRect(0, 0, 1229, 6), IntRect(0, 0, 4096, 5)},    // many columns: each position from its own index
};

TYPED_TEST(LanczosAdaptTest, MatchesTheReferenceTranscription)
{
    for (int channels : {1, 2, 3, 4})
        for (ScaleCase const& c : kScaleCases)
        {
            Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(c.source, channels, 11);
            Image<TypeParam> fast(src.organization, c.destination);
            Image<TypeParam> reference(src.organization, c.destination);
            ScaleLanczosAdapt(fast, src, c.source, c.destination);
            ReferenceLanczosAdapt(reference, src, c.source, c.destination);
            EXPECT_TRUE(SamePixels(fast, reference)) << channels << " channels, destination width "
                                                     << c.destination.Width();
        }
}

TYPED_TEST(LanczosAdaptTest, SourceBeyondTheRectangleIsUsedAndMirroringHappensAtTheImageEdges)
{
    // The image leaves 10 pixels around the rectangle. At a reduction by 2 the first column lies
    // at 10.5 and its 8 taps cover 7 .. 14, so the window reads real pixels outside the rectangle
    // without reaching the image edge.
    IntRect const image(0, 0, 80, 60);
    IntRect const rect(10, 10, 70, 50);
    IntRect const destination(0, 0, 30, 20);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(image, 3, 5);
    Image<TypeParam> whole(src.organization, destination), reference(src.organization, destination),
        cropped(src.organization, destination);
    ScaleLanczosAdapt(whole, src, rect, destination);
    ReferenceLanczosAdapt(reference, src, rect, destination);
    EXPECT_TRUE(SamePixels(whole, reference));
    ScaleLanczosAdapt(cropped, scaling_test::View(src, rect), rect, destination);
    // The view ends at the rectangle, so its border columns use folded pixels instead of the real
    // neighbours. Equal results would mean that the surroundings had been ignored.
    EXPECT_GT(MaxDifference(whole, cropped), 0.0);
}

// Renders each destination as six tiles and requires exact equality, even for float. This holds
// only if a pixel's position and weights depend on the full rectangles and not on the tile.
TYPED_TEST(LanczosAdaptTest, TilesEqualTheWholeImage)
{
    IntRect const source(0, 0, 240, 180);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(source, 3, 23);
    for (IntRect const destination :
         {IntRect(0, 0, 60, 45), IntRect(0, 0, 103, 71), IntRect(0, 0, 500, 377), IntRect(0, 0, 1000, 211)})
    {
        Image<TypeParam> whole(src.organization, destination);
        ScaleLanczosAdapt(whole, src, source, destination);
        // Rounding up past a third and a half makes three columns and two rows cover everything. A
        // width of 60 gives tiles of 21, 21 and 18, the last one trimmed by Intersection.
        int const tw = destination.Width() / 3 + 1, th = destination.Height() / 2 + 1;
        for (int ty = destination.top; ty < destination.bottom; ty += th)
            for (int tx = destination.left; tx < destination.right; tx += tw)
            {
                IntRect const tile = IntRect(tx, ty, tx + tw, ty + th).Intersection(destination);
                IntRect input;
                // The input area must hold every source pixel the tile's windows touch. If it were
                // too small, the scaler would fold at the edge of the view and seams would appear.
                ScaleImageInputAreaDesired(tile, source, destination, LanczosAdapt, input);
                Image<TypeParam> part(src.organization, tile);
                // The full source and destination rectangles are passed, not those of the tile,
                // because they define the scale and the positions. The area of part limits what is
                // rendered.
                ScaleLanczosAdapt(part, scaling_test::View(src, input), source, destination);
                std::string where;
                EXPECT_EQ(MaxDifference(part, whole, &where), 0.0)
                    << "tile at " << tx << ", " << ty << " of width " << destination.Width() << ": " << where;
            }
    }
}

// Weights that sum to one leave a flat image unchanged, negative lobes included. Integer samples
// must match exactly since rounding absorbs the small float error; float samples get a tolerance.
TYPED_TEST(LanczosAdaptTest, ConstantImageStaysConstant)
{
    TypeParam const value = scaling_test::FromUnit<TypeParam>(0.6);
    Image<TypeParam> const src = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 50, 40), 4, value);
    for (IntRect const destination : {IntRect(0, 0, 13, 11), IntRect(0, 0, 120, 70), IntRect(0, 0, 50, 17)})
    {
        Image<TypeParam> dst(src.organization, destination);
        ScaleLanczosAdapt(dst, src, src.area, destination);
        double const tolerance = std::is_floating_point<TypeParam>::value ? 1e-6 : 0.0;
        for (int y = destination.top; y < destination.bottom; ++y)
            for (int x = destination.left; x < destination.right; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_NEAR(double(dst.PixelAt(x, y)[c]), double(value), tolerance) << x << ", " << y;
    }
}

TYPED_TEST(LanczosAdaptTest, OneColumnSourceReducedKeepsItsValues)
{
    // A one-pixel-wide source reduced horizontally has no window: the column is
    // replicated instead of turning black.
    Image<TypeParam> const src = scaling_test::SmoothImage<TypeParam>(IntRect(0, 0, 1, 40), 1);
    Image<TypeParam> dst(src.organization, IntRect(0, 0, 1, 40));
    // The rectangle is 3 wide but the image has 1 column, so the scale is 3 and the column's
    // centre falls at 1.0, outside the image.
    ScaleLanczosAdapt(dst, src, IntRect(0, 0, 3, 40), IntRect(0, 0, 1, 40));
    Image<TypeParam> expected(src.organization, IntRect(0, 0, 1, 40));
    ScaleLanczosAdapt(expected, src, IntRect(0, 0, 1, 40), IntRect(0, 0, 1, 40));
    EXPECT_TRUE(SamePixels(dst, expected));
    // Guards against both results being black, which the comparison above would accept.
    EXPECT_GT(double(dst.PixelAt(0, 20)[0]), 0.0);
}

TYPED_TEST(LanczosAdaptTest, SourcesNarrowerThanTheWindowReplicateTheirEdges)
{
    TypeParam const value = scaling_test::FromUnit<TypeParam>(0.25);
    // None of these widths can hold the 4 taps an enlargement asks for. With a flat source the
    // expected value does not depend on which pixels stand in for the missing ones, so a lost or
    // unnormalised weight shows up directly.
    for (int w : {1, 2, 3})
    {
        Image<TypeParam> const src = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, w, w), 3, value);
        Image<TypeParam> dst(src.organization, IntRect(0, 0, 9, 9));
        ScaleLanczosAdapt(dst, src, src.area, dst.area);
        double const tolerance = std::is_floating_point<TypeParam>::value ? 1e-6 : 0.0;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_NEAR(double(dst.PixelAt(x, y)[1]), double(value), tolerance) << w;
    }
}

TYPED_TEST(LanczosAdaptTest, EmptyDestinationRectangleWritesNothing)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 20, 20), 3, 3);
    TypeParam const marker = scaling_test::FromUnit<TypeParam>(0.5);
    Image<TypeParam> dst = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 10, 10), 3, marker);
    // Zero width and zero height are tried separately, since either one alone must stop all
    // writing. The source differs from the marker, so stray output would show.
    ScaleLanczosAdapt(dst, src, src.area, IntRect(0, 0, 0, 10));
    ScaleLanczosAdapt(dst, src, src.area, IntRect(0, 0, 10, 0));
    EXPECT_TRUE(SamePixels(dst, scaling_test::ConstantImage<TypeParam>(dst.area, 3, marker)));
}
