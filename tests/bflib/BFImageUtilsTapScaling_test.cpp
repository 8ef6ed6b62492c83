/*
 * Exercises ScaleImage4tap and ScaleImage8tap. The mirroring tests isolate one tap distance with a
 * hand-built kernel table, so the output value tells which source column was read. The others use
 * ready-made tables and ask for limits, constancy, agreement between a tile and the whole,
 * untouched output, or equality with ReferenceTaps. The two rectangles of a call fix the mapping,
 * while the destination image's own area decides which pixels are computed.
 */
#include "BFImageUtilsTapScaling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BFImageUtilsScaling.h"
#include "ScalingReference.h"
#include "ScalingTestImages.h"

using namespace BFImageUtils;
using scaling_test::ReferenceTaps;
using scaling_test::SamePixels;

namespace
{

// A kernel that is 1 for distances in [from, to) of its span and 0 elsewhere,
// so that exactly one tap of each output carries weight.
std::vector<float> BandKernel(float span, float from, float to)
{
    std::vector<float> kernel(kKernelTableSize, 0.0f);
    for (int i = 0; i < kKernelTableSize; ++i)
    {
        // Entry i stands for the distance span * i / 9999, so entry 9999 is span itself. With a
        // span of 2, entry 2499 is 0.49985 and entry 2500 is 0.50005, which makes 2500 the first
        // entry of a band that starts at 0.5.
        float const d = span * float(i) / 9999.0f;
        if (d >= from && d < to)
            kernel[i] = 1.0f;
    }
    return kernel;
}

float At(Image<float> const& image, int x, int y = 0)
{
    return image.PixelAt(x, y)[0];
}

}  // namespace

TEST(FourTapTest, TapsBeyondTheEdgesReadMirroredColumns)
{
    // Doubling 0 .. 4 to 0 .. 8: position -0.25 has taps -1, 0, 1, 2 at
    // distances 0.75, 0.25, 1.25, 2.25; position 3.25 has taps 2 .. 5 at
    // 1.25, 0.25, 0.75, 1.75. A one-row source keeps the vertical pass a copy
    // (its taps at distances 1 and 2 all read row 0).
    Image<float> src(scaling_test::OrganizationWith(1), IntRect(0, 0, 4, 1));
    // Each column gets its own value, 0.05, 0.15, 0.25 and 0.35, so a result names the column it
    // was read from.
    for (int x = 0; x < 4; ++x)
        src.PixelAt(x, 0)[0] = 0.1f * float(x) + 0.05f;  // below the output limit of 1
    auto run = [&](float from, float to) {
        Image<float> dst(src.organization, IntRect(0, 0, 8, 1));
        ScaleImage4tap(dst, src, IntRect(0, 0, 4, 1), IntRect(0, 0, 8, 1), BandKernel(2.0f, from, to));
        return dst;
    };
    // In this band outputs 0 and 7 both weight only their tap at distance 0.75. Mirroring does not
    // repeat the edge column: -1 becomes 1, and 4 becomes 2 * 3 - 4 = 2.
    Image<float> const near = run(0.5f, 1.0f);
    EXPECT_FLOAT_EQ(At(near, 0), 0.15f);  // -0.25: tap -1 reads column 1
    EXPECT_FLOAT_EQ(At(near, 7), 0.25f);  // 3.25: tap +1 (column 4) reads column 2
    // The upper bound lies past the span of 2 so that the last entry, distance 2, gets weight. The
    // far vertical tap sits exactly there, and with a bound of 2 no vertical tap would count.
    Image<float> const far = run(1.5f, 2.01f);
    EXPECT_FLOAT_EQ(At(far, 7), 0.15f);  // 3.25: tap +2 (column 5) reads column 1
}

TEST(EightTapTest, MirrorsAboutTheSourceImagesOwnLeftEdge)
{
    // The source image starts at column 100; a tap at column 98 reads 102.
    Image<float> src(scaling_test::OrganizationWith(1), IntRect(100, 0, 140, 1));
    for (int x = 100; x < 140; ++x)
        src.PixelAt(x, 0)[0] = 0.01f * float(x - 100) + 0.005f;
    // Unscaled, position 100 of the destination: taps 97 .. 104; only the taps
    // at distance 2 (columns 98 and 102) carry weight.
    Image<float> dst(src.organization, IntRect(100, 0, 101, 1));
    // Both weighted taps have to read column 102, as 2 * 100 - 98 = 102. Holding column 98 at the
    // edge instead would average 0.005 and 0.025 to 0.015.
    ScaleImage8tap(dst, src, IntRect(100, 0, 140, 1), IntRect(100, 0, 140, 1), BandKernel(4.0f, 1.9f, 2.1f));
    EXPECT_FLOAT_EQ(At(dst, 100), 0.025f);  // column 102
}

TEST(FourTapTest, FloatResultsAreLimitedToTheUnitRange)
{
    // A constant source averages to itself, so 1.2 and -0.1 would come through unchanged if the
    // result were not limited.
    for (float value : {1.2f, -0.1f})
    {
        Image<float> const src = scaling_test::ConstantImage<float>(IntRect(0, 0, 8, 8), 3, value);
        Image<float> dst(src.organization, IntRect(0, 0, 5, 5));
        ScaleImage4tap(dst, src, src.area, dst.area, CubicKernelTable());
        EXPECT_EQ(dst.PixelAt(2, 2)[1], value > 1.0f ? 1.0f : 0.0f);
    }
}

template <typename T>
class TapScalingTest : public ::testing::Test
{
};

using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(TapScalingTest, SampleTypes);

TYPED_TEST(TapScalingTest, ConstantImageStaysConstantForEveryTable)
{
    TypeParam const value = scaling_test::FromUnit<TypeParam>(0.7);
    Image<TypeParam> const src = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 30, 20), 4, value);
    // Integer samples must come back exactly; only float is given room for the rounding of the
    // weighted sums.
    double const tolerance = std::is_floating_point<TypeParam>::value ? 1e-6 : 0.0;
    struct Case
    {
        std::vector<float> kernel;
        bool eight;
    };
    Case const cases[] = {{CubicKernelTable(), false}, {TentKernelTable(1.0f), false}, {TentKernelTable(1.8f), false},
                          {LanczosKernelTable(1.0f), true}, {LanczosKernelTable(2.0f), true}};
    // From a 30 x 20 source the first destination shrinks and the second enlarges both sides. The
    // weights differ from pixel to pixel, so the constant survives only if their sum is
    // normalised.
    for (Case const& c : cases)
        for (IntRect const destination : {IntRect(0, 0, 7, 9), IntRect(0, 0, 71, 33)})
        {
            Image<TypeParam> dst(src.organization, destination);
            if (c.eight)
                ScaleImage8tap(dst, src, src.area, destination, c.kernel);
            else
                ScaleImage4tap(dst, src, src.area, destination, c.kernel);
            for (int y = destination.top; y < destination.bottom; ++y)
                for (int x = destination.left; x < destination.right; ++x)
                    for (int ch = 0; ch < 4; ++ch)
                        ASSERT_NEAR(double(dst.PixelAt(x, y)[ch]), double(value), tolerance);
        }
}

TYPED_TEST(TapScalingTest, QuarterTileEqualsTheWholeImageThere)
{
    IntRect const sourceRect(0, 0, 40, 30);
    IntRect const destinationRect(0, 0, 70, 50);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(sourceRect, 3, 9);
    for (bool eight : {false, true})
    {
        std::vector<float> const kernel = eight ? LanczosKernelTable(1.0f) : CubicKernelTable();
        Image<TypeParam> whole(src.organization, destinationRect);
        // Covers x 35 to 69 and y 25 to 49 of the same 70 x 50 destination. Both calls get
        // identical rectangles, so tap positions must follow from destinationRect and not from the
        // start of the image being filled.
        Image<TypeParam> quarter(src.organization, IntRect(35, 25, 70, 50));
        if (eight)
        {
            ScaleImage8tap(whole, src, sourceRect, destinationRect, kernel);
            ScaleImage8tap(quarter, src, sourceRect, destinationRect, kernel);
        }
        else
        {
            ScaleImage4tap(whole, src, sourceRect, destinationRect, kernel);
            ScaleImage4tap(quarter, src, sourceRect, destinationRect, kernel);
        }
        EXPECT_TRUE(SamePixels(quarter, whole)) << (eight ? "eight taps" : "four taps");
    }
}

TYPED_TEST(TapScalingTest, TurnedOverOrEmptyDestinationRectangleWritesNothing)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 20, 20), 3, 4);
    TypeParam const marker = scaling_test::FromUnit<TypeParam>(0.5);
    Image<TypeParam> dst = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 10, 10), 3, marker);
    for (IntRect const rect : {IntRect(0, 10, 10, 0), IntRect(10, 0, 0, 10), IntRect(0, 0, 0, 10)})
    {
        ScaleImage4tap(dst, src, src.area, rect, CubicKernelTable());
        ScaleImage8tap(dst, src, src.area, rect, LanczosKernelTable(1.0f));
    }
    EXPECT_TRUE(SamePixels(dst, scaling_test::ConstantImage<TypeParam>(dst.area, 3, marker)));
}

TYPED_TEST(TapScalingTest, TinySourcesStayInsideTheImage)
{
    // Sources narrower than one reflection: taps are clamped to the image.
    TypeParam const value = scaling_test::FromUnit<TypeParam>(0.3);
    double const tolerance = std::is_floating_point<TypeParam>::value ? 1e-6 : 0.0;
    // With size 2, column -3 mirrors to 3, which is still outside columns 0 and 1, so mirroring
    // alone does not bring a tap into range.
    for (int size : {1, 2, 3, 4})
    {
        Image<TypeParam> const src = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, size, size), 1, value);
        Image<TypeParam> dst(src.organization, IntRect(0, 0, 13, 13));
        ScaleImage8tap(dst, src, src.area, dst.area, LanczosKernelTable(1.0f));
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_NEAR(double(dst.PixelAt(x, y)[0]), double(value), tolerance) << size;
        ScaleImage4tap(dst, src, src.area, dst.area, CubicKernelTable());
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_NEAR(double(dst.PixelAt(x, y)[0]), double(value), tolerance) << size;
    }
}

TYPED_TEST(TapScalingTest, MatchesTheReferenceTranscription)
{
    struct Case
    {
        IntRect image, source, destination, tile;
    };
    // The first case enlarges and the second shrinks. The third has no rectangle at the origin, a
    // source inside a larger image and a tile inside the destination; it enlarges 40 columns to 43
    // while shrinking 32 rows to 17.
    Case const cases[] = {
        {IntRect(0, 0, 40, 30), IntRect(0, 0, 40, 30), IntRect(0, 0, 97, 61), IntRect(0, 0, 97, 61)},
        {IntRect(0, 0, 40, 30), IntRect(0, 0, 40, 30), IntRect(0, 0, 13, 9), IntRect(0, 0, 13, 9)},
        {IntRect(5, 3, 60, 50), IntRect(10, 8, 50, 40), IntRect(20, 30, 63, 47), IntRect(30, 35, 63, 47)},
    };
    for (int channels : {1, 3, 4})
        for (Case const& c : cases)
        {
            Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(c.image, channels, 17);
            for (bool eight : {false, true})
            {
                std::vector<float> const kernel = eight ? LanczosKernelTable(1.4f) : TentKernelTable(1.3f);
                Image<TypeParam> fast(src.organization, c.tile), reference(src.organization, c.tile);
                if (eight)
                    ScaleImage8tap(fast, src, c.source, c.destination, kernel);
                else
                    ScaleImage4tap(fast, src, c.source, c.destination, kernel);
                ReferenceTaps(eight ? 8 : 4, reference, src, c.source, c.destination, kernel);
                EXPECT_TRUE(SamePixels(fast, reference)) << channels << " channels, " << (eight ? 8 : 4) << " taps";
            }
        }
}
