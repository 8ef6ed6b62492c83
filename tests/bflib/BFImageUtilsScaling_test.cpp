/*
 * Tests the general image scaler in layers: the kernel tables, the source area a tile needs, the
 * choice of scaler for each method, and finally tiling. The dispatch tests compare ScaleImage with
 * a direct call to the expected scaler, so they pin which path is taken rather than how good the
 * picture looks. The tiling tests join the layers: CheckTiles asks ScaleImageInputAreaDesired for
 * an area, scales a tile from that area alone and compares it with the whole scaled image. Two
 * rules come before the requested method: rectangles of equal size are copied, and very narrow
 * sources may be given to a different scaler.
 */
#include "BFImageUtilsScaling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "BFDebugUtil.h"
#include "BFImageUtilsLanczos.h"
#include "BFImageUtilsNearestNeighbor.h"
#include "BFImageUtilsTapScaling.h"
#include "ScalingTestImages.h"

using namespace BFImageUtils;
using scaling_test::MaxDifference;
using scaling_test::SamePixels;

namespace
{

// Table entries are spread evenly from distance 0 at index 0 to the full span at index 9999.
// Distance 1 in a span of 2 gives 4999.5, which lround takes up to 5000, an entry just beyond
// distance 1.
int NearestEntry(float distance, float span)
{
    return int(std::lround(distance * 9999.0 / span));
}

// Counts assertions while alive and keeps them off the console.
class AssertionCounter
{
public:
    // Replaces the process-wide assertion handler, so counters must be destroyed in reverse order
    // of creation for the right handler to come back. The handler keeps a pointer to this object;
    // the atomic member makes the class non-copyable, so the object stays where the pointer
    // expects it.
    AssertionCounter()
    {
        previous = DebugUtil::instance().setAssertHandler(
            [this](const char*, uint32_t, const char*, const char*, int32_t*) { ++count; });
    }
    ~AssertionCounter() { DebugUtil::instance().setAssertHandler(previous); }
    // Atomic, so the count stays right if scaling code asserts on another thread.
    std::atomic<int> count{0};

private:
    AssertHandler previous;
};

}  // namespace

// ---- Kernel tables and the anti-alias factor

TEST(KernelTableTest, CubicRunsFromOneToZero)
{
    // The table spans distances 0 to 2. The kernel crosses zero at distance 1, is negative between
    // 1 and 2, and returns to zero at the end. The looser tolerance at distance 1 allows for the
    // nearest entry lying slightly beside it.
    std::vector<float> const t = CubicKernelTable();
    ASSERT_EQ(t.size(), size_t(kKernelTableSize));
    EXPECT_EQ(t[0], 1.0f);
    EXPECT_NEAR(t[9999], 0.0f, 1e-6f);
    EXPECT_NEAR(t[NearestEntry(1.0f, 2.0f)], 0.0f, 1e-3f);
    EXPECT_LT(t[NearestEntry(1.5f, 2.0f)], 0.0f);  // the negative lobe
}

// The tent is as wide as the factor and its peak is one over the factor, which keeps its area at
// one. For factor 2 the value at distance 1 is (1 - 1/2) / 2 = 0.25. With factor 1, entry 5000 is
// the first at or beyond distance 1, so the zeros start there.
TEST(KernelTableTest, TentReachesZeroAtTheFactor)
{
    std::vector<float> const t1 = TentKernelTable(1.0f);
    EXPECT_EQ(t1[0], 1.0f);
    for (int i = 5000; i < kKernelTableSize; ++i)  // distance >= 1
        ASSERT_EQ(t1[i], 0.0f) << i;
    std::vector<float> const t2 = TentKernelTable(2.0f);
    EXPECT_EQ(t2[0], 0.5f);
    EXPECT_NEAR(t2[NearestEntry(1.0f, 2.0f)], 0.25f, 1e-4f);
}

// The table spans distances 0 to 4, and with factor 1 the central lobe ends near entry 2500. As
// with the tent, the peak is one over the factor.
TEST(KernelTableTest, LanczosUsesOnlyItsCentralLobe)
{
    std::vector<float> const t2 = LanczosKernelTable(2.0f);
    EXPECT_EQ(t2[0], 0.5f);
    std::vector<float> const t1 = LanczosKernelTable(1.0f);
    EXPECT_EQ(t1[0], 1.0f);
    // Beyond the factor every entry holds the same tiny value.
    float const tail = t1[NearestEntry(1.0f, 4.0f) + 1];
    EXPECT_LT(std::fabs(tail), 1e-7f);
    for (int i = NearestEntry(1.0f, 4.0f) + 1; i < kKernelTableSize; ++i)
        ASSERT_EQ(t1[i], tail) << i;
    // Falls monotonically over the lobe.
    for (int i = 1; i < NearestEntry(1.0f, 4.0f); ++i)
        ASSERT_LE(t1[i], t1[i - 1]) << i;
}

// Square source and destination sizes with the factor expected for them.
struct FactorCase
{
    int source;
    int destination;
    float factor;
};

class AntiAliasFactorTest : public ::testing::TestWithParam<FactorCase>
{
};

TEST_P(AntiAliasFactorTest, IsLimitedToOneToTwo)
{
    FactorCase const& c = GetParam();
    EXPECT_FLOAT_EQ(AntiAliasFactor(IntRect(0, 0, c.source, c.source), IntRect(0, 0, c.destination, c.destination)),
                    c.factor);
}

// The sizes less one give the ratio: 1001 to 101 is 1000 / 100 = 10 and is capped at 2, while
// enlarging 50 to 200 is held at 1. 201 to 101 has ratio 2 yet expects 1.8, the one case strictly
// between the limits. 10 to 1 leaves zero as the divisor and must still give 2.
INSTANTIATE_TEST_SUITE_P(Vectors, AntiAliasFactorTest,
                         ::testing::Values(FactorCase{1001, 101, 2.0f}, FactorCase{101, 100, 1.0f},
                                           FactorCase{201, 101, 1.8f}, FactorCase{50, 200, 1.0f},
                                           FactorCase{10, 1, 2.0f}));

// ---- Input areas

struct AreaCase
{
    IntRect output;
    IntRect source;
    IntRect destination;
    Interpolation interpolation;
    IntRect input;
};

class InputAreaTest : public ::testing::TestWithParam<AreaCase>
{
};

TEST_P(InputAreaTest, MapsTheTileAndAddsTheMethodsMargin)
{
    AreaCase const& c = GetParam();
    // Starts from a rectangle that no case expects, so a call that returns without setting its
    // result shows up as a mismatch.
    IntRect input(-1, -1, -1, -1);
    ScaleImageInputAreaDesired(c.output, c.source, c.destination, c.interpolation, input);
    EXPECT_EQ(input, c.input) << input.left << ", " << input.top << ", " << input.right << ", " << input.bottom;
}

IntRect const k100(0, 0, 100, 100);
// An edge e maps to (e + 0.5) * scale - 0.5; the start is rounded down, the end up, and the margin
// is added on both sides. For 400 to 100, 10 becomes 41.5, then 41 - 9 = 32, and 20 becomes 81.5,
// then 82 + 9 = 91. At equal sizes the margins show directly: 5 for Bicubic, 9 for Lanczos, 2 for
// NearestNeighbor and 1 for an undefined method. The tile at the corner shows the area being
// clipped to the source.
INSTANTIATE_TEST_SUITE_P(
    Vectors, InputAreaTest,
    ::testing::Values(AreaCase{IntRect(10, 10, 20, 20), k100, k100, Bicubic, IntRect(5, 5, 25, 25)},
                      AreaCase{IntRect(10, 10, 20, 20), k100, k100, Lanczos, IntRect(1, 1, 29, 29)},
                      AreaCase{IntRect(0, 0, 10, 10), k100, k100, Bicubic, IntRect(0, 0, 15, 15)},
                      AreaCase{IntRect(10, 10, 20, 20), k100, k100, NearestNeighbor, IntRect(8, 8, 22, 22)},
                      AreaCase{IntRect(10, 10, 20, 20), k100, k100, Interpolation(6), IntRect(9, 9, 21, 21)},
                      // 400 -> 100: 16 taps, margin 9; the edges 10 and 20 map to 41.5 and 81.5.
                      AreaCase{IntRect(10, 10, 20, 20), IntRect(0, 0, 400, 400), k100, LanczosAdapt,
                               IntRect(32, 32, 91, 91)},
                      // Enlarging 100 -> 400: 4 taps, margin 3; 40 and 80 map to 9.625 and 19.625.
                      AreaCase{IntRect(40, 40, 80, 80), k100, IntRect(0, 0, 400, 400), LanczosAdapt,
                               IntRect(6, 6, 23, 23)},
                      // No scale without a destination.
                      AreaCase{IntRect(0, 0, 10, 10), k100, IntRect(0, 0, 0, 100), Bicubic, IntRect()}));

// The margin is half the tap count plus one: scale 4 takes 16 taps and gives 9, scale 0.25 takes 4
// taps and gives 3. With scales 1 and 3 the larger one decides, 12 taps giving 7. An undefined
// method falls back to 1.
TEST(InputMarginTest, LanczosAdaptFollowsTheTapCount)
{
    EXPECT_EQ(InputMargin(LanczosAdapt, Vector2<float>(4.0f, 4.0f), Vector2<int>(400, 400)), 9);
    EXPECT_EQ(InputMargin(LanczosAdapt, Vector2<float>(0.25f, 0.25f), Vector2<int>(100, 100)), 3);
    EXPECT_EQ(InputMargin(LanczosAdapt, Vector2<float>(1.0f, 3.0f), Vector2<int>(100, 100)), 7);
    EXPECT_EQ(InputMargin(Interpolation(99), Vector2<float>(1.0f, 1.0f), Vector2<int>(100, 100)), 1);
}

// ---- Dispatch

template <typename T>
class ScaleImageTest : public ::testing::Test
{
};

using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
// Runs each typed test below for 8-bit, 16-bit and float samples.
TYPED_TEST_SUITE(ScaleImageTest, SampleTypes);

// The rectangles differ by (95, 195), so destination pixel (96, 198) comes from source pixel (1,
// 3), outside the source rectangle. Values 6 and 99 are not defined methods and still copy, so the
// size check must come before the method is looked at.
TYPED_TEST(ScaleImageTest, EqualSizesShiftForEveryValue)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 30, 20), 4, 1);
    IntRect const sourceRect(5, 5, 15, 15);
    IntRect const destinationRect(100, 200, 110, 210);
    for (int value : {0, 1, 2, 3, 4, 5, 6, 7, 99})
    {
        // The destination reaches beyond the destination rectangle: source
        // pixels outside the source rectangle land there too.
        Image<TypeParam> dst(src.organization, IntRect(96, 198, 112, 212));
        ScaleImage(dst, src, sourceRect, destinationRect, Interpolation(value));
        for (int y = 198; y < 212; ++y)
            for (int x = 96; x < 112; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(dst.PixelAt(x, y)[c], src.PixelAt(x - 95, y - 195)[c]) << value;
    }
}

// With a source one pixel wide the requested method is overruled: NearestNeighbor is asked for,
// but the result must equal the 4-tap scaler with the cubic table.
TYPED_TEST(ScaleImageTest, SourceUnderTwoPixelsTakesTheCubicPath)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 1, 100), 3, 2);
    IntRect const destinationRect(0, 0, 10, 10);
    Image<TypeParam> viaDispatch(src.organization, destinationRect), direct(src.organization, destinationRect);
    ScaleImage(viaDispatch, src, src.area, destinationRect, NearestNeighbor);
    ScaleImage4tap(direct, src, src.area, destinationRect, CubicKernelTable());
    EXPECT_TRUE(SamePixels(viaDispatch, direct));
}

// Three pixels of width are enough to leave the cubic path above but too few for the tent kernel.
// The height of 200 does not help, so one narrow axis is enough to switch the scaler.
TYPED_TEST(ScaleImageTest, BilinearFromNarrowImagesIsNearestNeighbour)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 3, 200), 3, 3);
    IntRect const destinationRect(0, 0, 6, 400);
    Image<TypeParam> viaDispatch(src.organization, destinationRect), direct(src.organization, destinationRect);
    ScaleImage(viaDispatch, src, src.area, destinationRect, Bilinear);
    ScaleImageNearestNeighbor(direct, src, src.area, destinationRect);
    EXPECT_TRUE(SamePixels(viaDispatch, direct));
}

TYPED_TEST(ScaleImageTest, EachMethodReachesItsScaler)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 120, 90), 3, 4);
    IntRect const destinationRect(0, 0, 37, 29);
    // The source is more than three times as large on both axes, so the factor is at its limit of
    // 2. That keeps Lanczos and LanczosSharp apart: with factor 1 they would share a table and a
    // mix-up would go unseen.
    float const s = AntiAliasFactor(src.area, destinationRect);
    auto viaDispatch = [&](Interpolation method) {
        Image<TypeParam> dst(src.organization, destinationRect);
        ScaleImage(dst, src, src.area, destinationRect, method);
        return dst;
    };
    // Reused for each scaler in turn, which works because each one overwrites the full destination
    // rectangle.
    Image<TypeParam> expected(src.organization, destinationRect);
    ScaleImage4tap(expected, src, src.area, destinationRect, TentKernelTable(s));
    EXPECT_TRUE(SamePixels(viaDispatch(Bilinear), expected));
    ScaleImage4tap(expected, src, src.area, destinationRect, CubicKernelTable());
    EXPECT_TRUE(SamePixels(viaDispatch(Bicubic), expected));
    ScaleImage8tap(expected, src, src.area, destinationRect, LanczosKernelTable(s));
    EXPECT_TRUE(SamePixels(viaDispatch(Lanczos), expected));
    ScaleImage8tap(expected, src, src.area, destinationRect, LanczosKernelTable(1.0f));
    EXPECT_TRUE(SamePixels(viaDispatch(LanczosSharp), expected));
    ScaleImageNearestNeighborShift(expected, src, src.area, destinationRect);
    EXPECT_TRUE(SamePixels(viaDispatch(NearestNeighborShift), expected));
    ScaleLanczosAdapt(expected, src, src.area, destinationRect);
    EXPECT_TRUE(SamePixels(viaDispatch(LanczosAdapt), expected));
}

// The sizes differ, 20 to 10, so the copy for equal sizes does not step in and the method value
// itself is judged. An undefined value is silently ignored, leaving the marker in place.
TYPED_TEST(ScaleImageTest, UndefinedMethodsWriteNothingAndRaiseNoAssertion)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 20, 20), 3, 5);
    TypeParam const marker = scaling_test::FromUnit<TypeParam>(0.5);
    Image<TypeParam> dst = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 10, 10), 3, marker);
    AssertionCounter assertions;
    ScaleImage(dst, src, src.area, dst.area, Interpolation(6));
    ScaleImage(dst, src, src.area, dst.area, Interpolation(8));
    ScaleImage(dst, src, src.area, dst.area, Interpolation(-1));
    EXPECT_TRUE(SamePixels(dst, scaling_test::ConstantImage<TypeParam>(dst.area, 3, marker)));
    EXPECT_EQ(assertions.count, 0);
}

TYPED_TEST(ScaleImageTest, EmptyDestinationRectangleWritesNothing)
{
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 20, 20), 3, 6);
    TypeParam const marker = scaling_test::FromUnit<TypeParam>(0.5);
    Image<TypeParam> dst = scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 10, 10), 3, marker);
    for (int value : {0, 1, 2, 3, 4, 5, 7})
    {
        ScaleImage(dst, src, src.area, IntRect(0, 0, 0, 10), Interpolation(value));
        // This rectangle has zero width and its bottom above its top, so a negative height must be
        // handled like an empty one.
        ScaleImage(dst, src, src.area, IntRect(4, 4, 4, 2), Interpolation(value));
    }
    EXPECT_TRUE(SamePixels(dst, scaling_test::ConstantImage<TypeParam>(dst.area, 3, marker)));
}

TYPED_TEST(ScaleImageTest, EqualEmptyRectanglesStillShift)
{
    // Rectangles of equal size copy, empty ones too: the whole source image
    // lands moved by the offset between the rectangles.
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(IntRect(0, 0, 20, 20), 3, 6);
    // The offset between the rectangles is (-2, -3), so destination pixel (0, 0) holds source
    // pixel (2, 3). The undefined value 6 copies here as well, although it writes nothing when the
    // sizes differ.
    for (int value : {2, 6, 7})
    {
        Image<TypeParam> dst =
            scaling_test::ConstantImage<TypeParam>(IntRect(0, 0, 10, 10), 3, scaling_test::FromUnit<TypeParam>(0.5));
        ScaleImage(dst, src, IntRect(5, 6, 5, 6), IntRect(3, 3, 3, 3), Interpolation(value));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(dst.PixelAt(x, y)[c], src.PixelAt(x + 2, y + 3)[c]) << value;
    }
}

// ---- Tiling: a tile scaled from its input area equals that part of the
// whole image exactly, for every method.

struct TileCase
{
    Interpolation method;
    IntRect source;
    IntRect destination;
};

// Scales the destination once as a whole and once tile by tile, and compares the two within the
// tolerance. Both callers pass 0.0, so the pixels must be identical.
template <typename T>
void CheckTiles(TileCase const& c, Image<T> const& src, double tolerance)
{
    // Taps mirror at the source image's edges, and input areas lie inside the
    // source rectangle: the whole image is scaled from that rectangle alone.
    Image<T> whole(src.organization, c.destination);
    ScaleImage(whole, scaling_test::View(src, c.source), c.source, c.destination, c.method);
    std::vector<IntRect> const tiles = c.destination.DivideIntoSquares(6);
    ASSERT_EQ(tiles.size(), 6u);
    for (IntRect const& tile : tiles)
    {
        IntRect input;
        ScaleImageInputAreaDesired(tile, c.source, c.destination, c.method, input);
        // The area must stay inside the source rectangle, since the whole image was scaled from a
        // view of that rectangle and mirrors at its edges.
        ASSERT_TRUE(input.EnclosedBy(c.source));
        Image<T> part(src.organization, tile);
        // The full rectangles still define the scale; only the view and the tile are smaller. If
        // the input area were too small, taps would mirror at the edge of the view and the tile
        // would differ from the whole image.
        ScaleImage(part, scaling_test::View(src, input), c.source, c.destination, c.method);
        std::string where;
        EXPECT_LE(MaxDifference(part, whole, &where), tolerance)
            << "method " << int(c.method) << ", destination " << c.destination.Width() << " x "
            << c.destination.Height() << ", tile at " << tile.left << ", " << tile.top << ": " << where;
    }
}

TYPED_TEST(ScaleImageTest, TilesFromTheirInputAreasMatchTheWholeImage)
{
    IntRect const source(0, 0, 160, 120);
    // In order: an exact 4 to 1 reduction, a reduction with a fractional scale, a slight one with
    // different scales per axis, and an enlargement.
    std::vector<IntRect> const destinations = {IntRect(0, 0, 40, 30), IntRect(0, 0, 71, 53), IntRect(0, 0, 150, 97),
                                               IntRect(0, 0, 333, 250)};
    for (int channels : {1, 4})
    {
        Image<TypeParam> const noise = scaling_test::NoiseImage<TypeParam>(source, channels, 8);
        for (IntRect const& destination : destinations)
            for (Interpolation method :
                 {NearestNeighbor, Bilinear, Bicubic, Lanczos, LanczosSharp, NearestNeighborShift, LanczosAdapt})
                CheckTiles(TileCase{method, source, destination}, noise, 0.0);
    }
}

TYPED_TEST(ScaleImageTest, OffsetRectanglesTileExactly)
{
    // A source rectangle inside a larger picture and a destination rectangle
    // away from the origin.
    IntRect const picture(0, 0, 200, 150);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(picture, 1, 12);
    // The source rectangle is 140x120 and the destination 61x57, so both axes have fractional
    // scales. An origin dropped in either the area calculation or the scaler would shift the tiles
    // against the whole image.
    for (Interpolation method : {NearestNeighbor, Bicubic, Lanczos, LanczosAdapt})
        CheckTiles(TileCase{method, IntRect(30, 20, 170, 140), IntRect(500, 300, 561, 357)}, src, 0.0);
}
