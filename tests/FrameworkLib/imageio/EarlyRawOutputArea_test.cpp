/*
 * Checks how a requested picture size picks the area a raw mosaic is developed into: the full
 * sensor, or a reduced picture with one pixel per colour cell. Calls to forRequest with
 * hand-worked rectangles cover ordinary, staggered, cropped and pattern-less sensors. The returned
 * outputArea and mosaicTarget are compared edge by edge, along with the reduced flag. The last
 * tests check the pattern classification and a separate table from sample size to pixel type.
 */
#include <gtest/gtest.h>

#include "DngPixelTypeForSampleSize.h"
#include "EarlyRawOutputArea.h"

#include <vector>

namespace
{

using Pattern = std::vector<std::vector<int>>;

// The pattern repeats every 2 pixels, so a 6000x4000 sensor reduces to 3000x2000.
const Pattern kBayer = {{0, 1}, {1, 2}};
// The pattern repeats every 6 pixels, so 6000x4000 reduces to 1000x666; 4000 / 6 = 666.67 is
// rounded down.
const Pattern kXTrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

// Compares edges and not sizes, so an area of the right size at a wrong offset still fails.
bool sameRect(const IntRect& a, const IntRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(EarlyRawOutputArea, RequestsChooseFullOrOnePixelPerCell)
{
    const IntRect sensor(0, 0, 6000, 4000);
    struct Case {
        const Pattern* pattern;
        int layout;
        int width, height;
        IntRect output;
        IntRect target;
        bool reduced;
    };
    // Reduction needs both sides positive and strictly below the reduced size: 2999x1999 reduces
    // against 3000x2000, while a match on either side alone keeps the full sensor. Zero or -1 on a
    // side also means full size.
    const Case cases[] = {
        {&kBayer, 1, 256, 171, IntRect(0, 0, 3000, 2000), IntRect(0, 0, 3000, 2000), true},
        {&kBayer, 1, 2999, 1999, IntRect(0, 0, 3000, 2000), IntRect(0, 0, 3000, 2000), true},
        {&kBayer, 1, 3000, 1999, sensor, sensor, false},  // not smaller than the reduced width
        {&kBayer, 1, 256, 2000, sensor, sensor, false},
        {&kBayer, 1, 4000, 3000, sensor, sensor, false},
        {&kBayer, 1, -1, -1, sensor, sensor, false},
        {&kBayer, 1, 0, 171, sensor, sensor, false},
        {&kBayer, 1, 256, 0, sensor, sensor, false},
        {&kXTrans, 1, 256, 171, IntRect(0, 0, 1000, 666), IntRect(0, 0, 1000, 666), true},
    };
    for (const Case& c : cases) {
        const EarlyRawOutputArea areas =
            EarlyRawOutputArea::forRequest(sensor, sensor, *c.pattern, c.layout, 0, 0, c.width, c.height);
        EXPECT_TRUE(sameRect(areas.outputArea, c.output)) << c.width << "x" << c.height;
        EXPECT_TRUE(sameRect(areas.mosaicTarget, c.target)) << c.width << "x" << c.height;
        EXPECT_EQ(areas.reduced, c.reduced) << c.width << "x" << c.height;
    }
}

TEST(EarlyRawOutputArea, StaggeredSensorsDevelopIntoTheirEnlargedArea)
{
    const IntRect sensor(0, 0, 2000, 3000);
    // The request has no effect with layout 2: unsized, small and oversized requests must all give
    // the same area.
    for (const std::pair<int, int>& request : {std::pair<int, int>{-1, -1}, {100, 100}, {5000, 5000}}) {
        const EarlyRawOutputArea areas =
            EarlyRawOutputArea::forRequest(sensor, sensor, kBayer, 2, 1000, 3000, request.first, request.second);
        // The numbers agree with 1000 * sqrt(2) = 1414.2 and (3000 - 1000) * sqrt(2) = 2828.4,
        // both cut to whole pixels.
        EXPECT_TRUE(sameRect(areas.outputArea, IntRect(0, 0, 1414, 2828))) << request.first;
        EXPECT_TRUE(sameRect(areas.mosaicTarget, sensor));
        EXPECT_FALSE(areas.reduced);
    }
}

TEST(EarlyRawOutputArea, ReducedCropKeepsItsOffsetUntilPlacedAtOrigin)
{
    const IntRect mosaic(0, 0, 6016, 4016);
    const IntRect crop(12, 8, 6012, 4008);
    const EarlyRawOutputArea areas = EarlyRawOutputArea::forRequest(crop, mosaic, kBayer, 1, 0, 0, 256, 171);
    ASSERT_TRUE(areas.reduced);
    // Each crop edge is halved, 12 to 6 and 6012 to 3006, so the offset inside the mosaic
    // survives.
    EXPECT_TRUE(sameRect(areas.outputArea, IntRect(6, 4, 3006, 2004)));
    // The target covers the whole halved mosaic, 6016 / 2 by 4016 / 2, and not just the crop.
    EXPECT_TRUE(sameRect(areas.mosaicTarget, IntRect(0, 0, 3008, 2008)));
    // Shifting by (6, 4) keeps the size: 3006 - 6 = 3000 and 2004 - 4 = 2000.
    EXPECT_TRUE(sameRect(EarlyRawOutputArea::placedAtOrigin(areas.outputArea), IntRect(0, 0, 3000, 2000)));
}

TEST(EarlyRawOutputArea, EmptyPatternNeverReduces)
{
    const IntRect sensor(0, 0, 600, 400);
    // 10x10 is far below any reduced size of this sensor, so the missing pattern is what prevents
    // the reduction.
    const EarlyRawOutputArea areas = EarlyRawOutputArea::forRequest(sensor, sensor, Pattern(), 1, 0, 0, 10, 10);
    EXPECT_FALSE(areas.reduced);
    EXPECT_TRUE(sameRect(areas.outputArea, sensor));
}

TEST(EarlyRawOutputArea, PatternKindBySixRows)
{
    EXPECT_EQ(EarlyRawOutputArea::patternKind(kBayer), 2);
    EXPECT_EQ(EarlyRawOutputArea::patternKind(kXTrans), 3);
    // An empty pattern is classed like the two-row one, so a caller can't tell the two apart by
    // this value.
    EXPECT_EQ(EarlyRawOutputArea::patternKind(Pattern()), 2);
}

TEST(DngPixelTypeForSampleSize, MapsSampleSizesToKitTypes)
{
    // Sizes outside 1 to 4, negative ones included, fall back to 0, the same type that size 3
    // gets.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 3}, {3, 0}, {4, 11}, {0, 0}, {5, 0}, {-1, 0}, {8, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DngPixelTypeForSampleSize(c.first), c.second) << c.first;
}
