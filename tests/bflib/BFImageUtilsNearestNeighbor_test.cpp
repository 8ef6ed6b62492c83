/*
 * Checks which source pixel two nearest-neighbour scalers pick for each destination pixel. The
 * central trick is a float image that stores its own coordinates, so a scaled copy directly shows
 * the columns and rows that were read. The variants agree inside the destination rectangle and
 * differ beyond it: one repeats the edge of the source rectangle, the other reads on into the
 * source image. Further tests cover empty and reversed areas, the remaining sample types, and
 * scaling in tiles, which must give the same pixels as scaling in one go.
 */
#include "BFImageUtilsNearestNeighbor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "ScalingTestImages.h"

using namespace BFImageUtils;
using scaling_test::SamePixels;

namespace
{

// A float image whose channel 0 holds the column and channel 1 the row, so
// that a result names the source pixel each destination pixel took.
Image<float> CoordinateImage(IntRect const& area)
{
    // Small whole numbers are exact in float, so the picks can be read back without rounding. The
    // third channel is a constant filler.
    Image<float> image(scaling_test::OrganizationWith(3), area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            image.PixelAt(x, y)[0] = float(x);
            image.PixelAt(x, y)[1] = float(y);
            image.PixelAt(x, y)[2] = 0.5f;
        }
    return image;
}

// Reads one row across the image's own area, so the list starts at area.left even when that isn't
// 0.
std::vector<int> PickedColumns(Image<float> const& image, int y)
{
    std::vector<int> columns;
    for (int x = image.area.left; x < image.area.right; ++x)
        columns.push_back(int(image.PixelAt(x, y)[0]));
    return columns;
}

// Same for one column, reading the row number from channel 1.
std::vector<int> PickedRows(Image<float> const& image, int x)
{
    std::vector<int> rows;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        rows.push_back(int(image.PixelAt(x, y)[1]));
    return rows;
}

using Scaler = void (*)(Image<float>&, Image<float> const&, IntRect const&, IntRect const&);

// columns holds the expected source column for each destination column, from left to right.
struct PickCase
{
    int sourceWidth;
    int destinationWidth;
    std::vector<int> columns;
};

class NearestPickTest : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(NearestPickTest, BothVariantsPickTheSameColumns)
{
    // Destination column x reads the source at (x + 0.5) * sourceWidth / destinationWidth - 0.5,
    // rounded to nearest with halves going up. From 3 to 2 columns the positions are 0.25 and
    // 1.75, so columns 0 and 2 are read. Positions that round to outside the rectangle would be
    // limited to its edge.
    PickCase const& c = GetParam();
    IntRect const sourceRect(0, 0, c.sourceWidth, 3);
    IntRect const destinationRect(0, 0, c.destinationWidth, 3);
    Image<float> const src = CoordinateImage(sourceRect);
    // Both templates share one signature, so a plain function pointer can run them through the
    // same checks; the cast picks the float instantiation.
    for (Scaler scale : {Scaler(&ScaleImageNearestNeighbor<float>), Scaler(&ScaleImageNearestNeighborShift<float>)})
    {
        Image<float> dst(src.organization, destinationRect);
        scale(dst, src, sourceRect, destinationRect);
        EXPECT_EQ(PickedColumns(dst, 1), c.columns);
        // Height is 3 on both sides, so the rows must map one to one whatever happens to the
        // columns.
        EXPECT_THAT(PickedRows(dst, 0), ::testing::ElementsAre(0, 1, 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, NearestPickTest,
                         ::testing::Values(PickCase{2, 4, {0, 0, 1, 1}},      // positions -0.25 .. 1.25
                                           PickCase{4, 2, {1, 3}},            // 0.5 and 2.5 round up
                                           PickCase{3, 2, {0, 2}},
                                           PickCase{5, 5, {0, 1, 2, 3, 4}}));

}  // namespace

TEST(NearestNeighborTest, EqualSizesMapOneToOneWithTheOffset)
{
    Image<float> const src = CoordinateImage(IntRect(0, 0, 20, 20));
    Image<float> dst(src.organization, IntRect(100, 50, 108, 56));
    // Both rectangles are 8 x 6, so the map is a pure shift: destination column 100 reads 4 and
    // row 50 reads 6.
    ScaleImageNearestNeighbor(dst, src, IntRect(4, 6, 12, 12), IntRect(100, 50, 108, 56));
    EXPECT_THAT(PickedColumns(dst, 50), ::testing::ElementsAre(4, 5, 6, 7, 8, 9, 10, 11));
    EXPECT_THAT(PickedRows(dst, 100), ::testing::ElementsAre(6, 7, 8, 9, 10, 11));
}

TEST(NearestNeighborTest, WiderDestinationRepeatsTheRectanglesEdgeOrUsesTheImageBeyondIt)
{
    // Source image 0 .. 10, source rectangle 2 .. 6 mapped one to one onto 2 .. 6;
    // the destination image reaches two columns further on each side.
    Image<float> const src = CoordinateImage(IntRect(0, 0, 10, 1));
    // The rectangles define the map, not the limit of what is written: the whole destination image
    // gets filled, including its columns outside the rectangle.
    IntRect const rect(2, 0, 6, 1);
    Image<float> plain(src.organization, IntRect(0, 0, 8, 1));
    // This variant never reads outside the source rectangle, so its first column 2 and last column
    // 5 are repeated.
    ScaleImageNearestNeighbor(plain, src, rect, rect);
    EXPECT_THAT(PickedColumns(plain, 0), ::testing::ElementsAre(2, 2, 2, 3, 4, 5, 5, 5));

    Image<float> shift(src.organization, IntRect(0, 0, 8, 1));
    // The same map continued past the rectangle, here one to one, since the source image has
    // pixels there.
    ScaleImageNearestNeighborShift(shift, src, rect, rect);
    EXPECT_THAT(PickedColumns(shift, 0), ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));

    // Beyond the source image the shift variant repeats the image's edge.
    Image<float> const narrow = CoordinateImage(IntRect(2, 0, 7, 1));
    Image<float> shiftNarrow(src.organization, IntRect(0, 0, 9, 1));
    ScaleImageNearestNeighborShift(shiftNarrow, narrow, rect, rect);
    EXPECT_THAT(PickedColumns(shiftNarrow, 0), ::testing::ElementsAre(2, 2, 2, 3, 4, 5, 6, 6, 6));
}

TEST(NearestNeighborTest, ShiftVariantCopiesOnlyWhenTheMapIsTheIdentity)
{
    // Identical image areas but a source rectangle half the destination's:
    // the image is scaled, not copied.
    IntRect const area(0, 0, 8, 2);
    Image<float> const src = CoordinateImage(area);
    Image<float> dst(src.organization, area);
    // Comparing the image areas alone would wrongly choose a plain copy here; the rectangles have
    // to match too. At half a source column per step, positions -0.25, 0.25, 0.75 and 1.25 give 0,
    // 0, 1, 1.
    ScaleImageNearestNeighborShift(dst, src, IntRect(0, 0, 4, 2), IntRect(0, 0, 8, 2));
    EXPECT_THAT(PickedColumns(dst, 0), ::testing::ElementsAre(0, 0, 1, 1, 2, 2, 3, 3));

    Image<float> same(src.organization, area);
    ScaleImageNearestNeighborShift(same, src, area, area);
    EXPECT_TRUE(SamePixels(same, src));
}

TEST(NearestNeighborTest, NothingToCopyWritesNothing)
{
    Image<float> const src = CoordinateImage(IntRect(0, 0, 10, 10));
    // 0.25 occurs nowhere in the coordinate image, so any pixel written by mistake would differ
    // from the untouched copy.
    Image<float> dst = scaling_test::ConstantImage<float>(IntRect(0, 0, 5, 5), 3, 0.25f);
    Image<float> const untouched = scaling_test::ConstantImage<float>(IntRect(0, 0, 5, 5), 3, 0.25f);
    // Source rectangle outside the source image: no clamping area.
    ScaleImageNearestNeighbor(dst, src, IntRect(20, 20, 30, 30), IntRect(0, 0, 5, 5));
    EXPECT_TRUE(SamePixels(dst, untouched));
    // Empty destination rectangles.
    ScaleImageNearestNeighbor(dst, src, src.area, IntRect(0, 0, 0, 5));
    ScaleImageNearestNeighborShift(dst, src, src.area, IntRect(0, 0, 5, 0));
    EXPECT_TRUE(SamePixels(dst, untouched));
    // Empty source image for the shift variant.
    Image<float> const empty(src.organization, IntRect(0, 0, 0, 0));
    ScaleImageNearestNeighborShift(dst, empty, src.area, IntRect(0, 0, 5, 5));
    EXPECT_TRUE(SamePixels(dst, untouched));
}

TEST(NearestNeighborTest, TurnedOverDestinationIsRefusedBeforeAnyPixelIsWritten)
{
    Image<float> const src = CoordinateImage(IntRect(0, 0, 10, 10));
    Image<float> const untouched = scaling_test::ConstantImage<float>(IntRect(0, 0, 5, 5), 3, 0.25f);
    // The two areas have right before left and bottom before top. A negative size must be refused
    // with std::length_error before it is used as a count or buffer size.
    for (Scaler scaler : {Scaler(&ScaleImageNearestNeighbor<float>), Scaler(&ScaleImageNearestNeighborShift<float>)})
        for (IntRect const& turned : {IntRect(0, 0, -5, 5), IntRect(0, 5, 5, 0)})
        {
            Image<float> dst = scaling_test::ConstantImage<float>(IntRect(0, 0, 5, 5), 3, 0.25f);
            // The area is changed behind the image's back while its pixels stay as they were. It
            // has to be restored before the comparison, which needs the real area to find them.
            IntRect const own = dst.area;
            dst.area = turned;
            EXPECT_THROW(scaler(dst, src, src.area, IntRect(0, 0, 5, 5)), std::length_error);
            dst.area = own;
            EXPECT_TRUE(SamePixels(dst, untouched));
        }
}

template <typename T>
class NearestSampleTypeTest : public ::testing::Test
{
};

using SampleTypes = ::testing::Types<unsigned char, unsigned short, float>;
TYPED_TEST_SUITE(NearestSampleTypeTest, SampleTypes);

TYPED_TEST(NearestSampleTypeTest, WholePixelsAreCopiedAlphaIncluded)
{
    // Wider and lower at once, so columns are repeated while rows are skipped.
    IntRect const sourceRect(0, 0, 13, 9);
    IntRect const destinationRect(0, 0, 31, 5);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(sourceRect, 4, 21);
    Image<float> const coords = CoordinateImage(sourceRect);
    Image<TypeParam> dst(src.organization, destinationRect);
    Image<float> picks(coords.organization, destinationRect);
    ScaleImageNearestNeighbor(dst, src, sourceRect, destinationRect);
    // Scaling the coordinate image with the same rectangles tells which source pixel was picked,
    // so the test needn't repeat the rounding rule.
    ScaleImageNearestNeighbor(picks, coords, sourceRect, destinationRect);
    for (int y = destinationRect.top; y < destinationRect.bottom; ++y)
        for (int x = destinationRect.left; x < destinationRect.right; ++x)
        {
            int const sx = int(picks.PixelAt(x, y)[0]);
            int const sy = int(picks.PixelAt(x, y)[1]);
            // Four channels, so alpha is compared too. Samples must match exactly: a
            // nearest-neighbour copy doesn't mix or convert values.
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(dst.PixelAt(x, y)[c], src.PixelAt(sx, sy)[c]) << x << ", " << y;
        }
}

TYPED_TEST(NearestSampleTypeTest, TilesEqualTheWholeImage)
{
    IntRect const sourceRect(0, 0, 57, 43);
    Image<TypeParam> const src = scaling_test::NoiseImage<TypeParam>(sourceRect, 3, 2);
    // One shrinking and one enlarging size, neither a whole multiple of the source, so most
    // positions fall between pixels.
    for (IntRect const destinationRect : {IntRect(0, 0, 20, 15), IntRect(0, 0, 130, 97)})
        {
            Image<TypeParam> whole(src.organization, destinationRect);
            ScaleImageNearestNeighbor(whole, src, sourceRect, destinationRect);
            Image<TypeParam> wholeShift(src.organization, destinationRect);
            ScaleImageNearestNeighborShift(wholeShift, src, sourceRect, destinationRect);
            // The tile starts away from the origin in both directions, at 10, 5 for the smaller
            // size and 65, 32 for the larger.
            IntRect const tile(destinationRect.right / 2, destinationRect.bottom / 3, destinationRect.right,
                               destinationRect.bottom);
            Image<TypeParam> part(src.organization, tile);
            // The full destination rectangle is passed although the image covers just the tile.
            // Positions must be computed from that rectangle; starting them at the tile's own
            // corner would shift the picks and leave seams between tiles.
            ScaleImageNearestNeighbor(part, src, sourceRect, destinationRect);
            EXPECT_TRUE(SamePixels(part, whole));
            Image<TypeParam> partShift(src.organization, tile);
            ScaleImageNearestNeighborShift(partShift, src, sourceRect, destinationRect);
            EXPECT_TRUE(SamePixels(partShift, wholeShift));
        }
}
