/*
 * Copies small images whose pixels hold their own coordinates, so each destination pixel tells
 * which source pixel it came from. Destinations start out filled with 999, and a pixel that still
 * reads 999 was not written. The cases cover codes 0 and 1 (straight), 3 (half turn), 6 and 8
 * (quarter turns), and codes that copy nothing.
 */
#include "OrientedRegionCopy.h"

#include <gtest/gtest.h>

#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

// Pixel (x, y) holds (x, y, 7).
BFImageBuffer Numbered(IntRect const& area)
{
    auto b = rawtest::MakeBuffer(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            rawtest::SetPixel16(b, x, y, {x, y, 7});
    return b;
}

BFImageBuffer Marked(IntRect const& area)
{
    auto b = rawtest::MakeBuffer(area);
    // 999 is larger than any coordinate used here, so it cannot be mistaken for a copied pixel.
    rawtest::Fill16(b, {999, 999, 999});
    return b;
}

TEST(CopyOrientedRegion, UnknownOrientationsAndMixedSizesCopyNothing)
{
    auto source = Numbered(IntRect(0, 0, 4, 3));
    // In the EXIF numbering 2, 4, 5 and 7 are the mirrored orientations; -1 and 9 lie outside its
    // range.
    for (int o : {2, 4, 5, 7, -1, 9})
    {
        auto d = Marked(IntRect(0, 0, 4, 3));
        CopyOrientedRegion({}, source, d, source.area, 0, 0, o);
        EXPECT_EQ(Pixel16(d, 1, 1), (Rgb{999, 999, 999})) << o;
    }
    auto d8 = rawtest::MakeBuffer(IntRect(0, 0, 4, 3), 1);
    rawtest::At8(d8, 1, 1, 0) = 42;
    CopyOrientedRegion({}, source, d8, source.area, 0, 0, 0);
    EXPECT_EQ(rawtest::At8(d8, 1, 1, 0), 42);
}

TEST(CopyOrientedRegion, StraightCopyWithOffsetsWritesOnlyWhatTheSourceHas)
{
    auto source = Numbered(IntRect(0, 0, 5, 4));
    auto d = Marked(IntRect(0, 0, 6, 4));
    // Destination (x, y) reads source (x + 2, y + 1), so (2, 2) gets (4, 3), the last source
    // pixel.
    CopyOrientedRegion({}, source, d, d.area, 2, 1, 0);
    EXPECT_EQ(Pixel16(d, 0, 0), (Rgb{2, 1, 7}));
    EXPECT_EQ(Pixel16(d, 2, 2), (Rgb{4, 3, 7}));
    EXPECT_EQ(Pixel16(d, 3, 0), (Rgb{999, 999, 999}));  // source width - a = 3 columns
    EXPECT_EQ(Pixel16(d, 0, 3), (Rgb{999, 999, 999}));  // source rows end at b + 3
}

TEST(CopyOrientedRegion, StraightCopyCountsSourceRowsFromTheSourceTop)
{
    auto source = Numbered(IntRect(0, 10, 3, 13));
    auto d = Marked(IntRect(0, 0, 3, 3));
    // Destination row 0 reads source row 10, the first row the source has.
    CopyOrientedRegion({}, source, d, d.area, 0, 0, 1);
    EXPECT_EQ(Pixel16(d, 1, 0), (Rgb{1, 10, 7}));
    EXPECT_EQ(Pixel16(d, 2, 2), (Rgb{2, 12, 7}));
}

TEST(CopyOrientedRegion, HalfTurn)
{
    auto source = Numbered(IntRect(0, 0, 4, 3));
    auto d = Marked(IntRect(0, 0, 4, 3));
    CopyOrientedRegion({}, source, d, source.area, 0, 0, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel16(d, x, y), (Rgb{3 - x, 2 - y, 7}));
}

TEST(CopyOrientedRegion, QuarterTurnsAndPixelsOutsideTheSource)
{
    auto source = Numbered(IntRect(0, 0, 4, 3));
    // Frame W = 3, H = 4: the turned image.
    IntRect const frame(0, 0, 3, 4);
    auto d6 = Marked(frame);
    // Code 6 reads source (y, 2 - x): destination (2, 3) gets (3, 0).
    CopyOrientedRegion({}, source, d6, frame, 0, 0, 6);
    EXPECT_EQ(Pixel16(d6, 0, 0), (Rgb{0, 2, 7}));
    EXPECT_EQ(Pixel16(d6, 2, 3), (Rgb{3, 0, 7}));
    auto d8 = Marked(frame);
    // Code 8 reads source (3 - y, x): destination (2, 3) gets (0, 2).
    CopyOrientedRegion({}, source, d8, frame, 0, 0, 8);
    EXPECT_EQ(Pixel16(d8, 0, 0), (Rgb{3, 0, 7}));
    EXPECT_EQ(Pixel16(d8, 2, 3), (Rgb{0, 2, 7}));

    auto wide = Marked(IntRect(0, 0, 3, 6));
    // The destination is two rows taller than the frame. Row 5 would need source column 3 - 5 =
    // -2, so it stays as it was.
    CopyOrientedRegion({}, source, wide, frame, 0, 0, 8);
    EXPECT_EQ(Pixel16(wide, 1, 5), (Rgb{999, 999, 999}));
}

}  // namespace
