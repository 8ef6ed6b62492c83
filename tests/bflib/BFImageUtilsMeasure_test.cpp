/*
 * Checks the functions that measure byte images and masks, such as average colours and bounding
 * areas, along with a grey copy, brightening and an edge-following blur. Small images are filled
 * uniformly, a few pixels are changed and the results are compared with values worked out by hand.
 * Output pixels are filled with a marker first, so a function that returns early without writing
 * is noticed. The blur tests also use a progress log and an abort tester, to check the order of
 * abort checks, pixel writes and progress reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BFImageUtilsMeasure.h"
#include "DummyAbortTester.h"
#include "RenderAbortException.h"

namespace {

using namespace BFImageUtils;

PixelOrganization Organization(int colors, bool alpha, int alphaLast = 1)
{
    PixelOrganization org(colors == 1 ? ColorModelGray : ColorModelRGB, colors, alpha);
    org.alphaLast = alphaLast;
    return org;
}

Image<unsigned char> MakeImage(PixelOrganization const& org, IntRect const& area, unsigned char fill)
{
    Image<unsigned char> image(org, area);
    image.Fill(fill, area);
    return image;
}

// Samples are given in storage order, so with alpha first the first value is alpha. The list must
// not be longer than the pixel's channel count; a shorter one leaves the remaining channels alone.
void SetPixel(Image<unsigned char>& image, int x, int y, std::vector<int> const& samples)
{
    for (size_t c = 0; c < samples.size(); ++c)
        image.PixelAt(x, y)[c] = static_cast<unsigned char>(samples[c]);
}

// Copies the channels, alpha included, into a vector, so that a whole pixel compares in one
// EXPECT_EQ and a mismatch prints its numbers.
std::vector<int> Samples(Pixel<unsigned char> const& p)
{
    return std::vector<int>(p.values, p.values + p.organization.totalChannels);
}

// 99 is none of the results expected in the tests using it, so a channel the function forgot to
// write stands out.
Pixel<unsigned char> Garbage(PixelOrganization const& org)
{
    Pixel<unsigned char> p(org);
    for (int c = 0; c < org.totalChannels; ++c)
        p[c] = 99;
    return p;
}

template <typename T>
SingleChannelImage<T> MakeMask(IntRect const& area, T fill)
{
    SingleChannelImage<T> mask(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *mask.SampleAt(x, y) = fill;
    return mask;
}

// ---- Averages

TEST(MeasureTest, AverageColorIsAlphaWeighted)
{
    Image<unsigned char> image = MakeImage(Organization(3, true), IntRect(0, 0, 2, 1), 0);
    SetPixel(image, 0, 0, {200, 100, 0, 255});
    SetPixel(image, 1, 0, {0, 0, 100, 51});
    Pixel<unsigned char> out = Garbage(image.organization);
    // Colours are weighted by alpha, alpha itself is a plain mean. The weights sum to 306, so red
    // is 200 * 255 / 306 = 166.7, rounded to 167, and blue is 100 * 51 / 306 = 16.7, rounded to
    // 17. Alpha is 306 / 2 = 153.
    GetAverageColor(image, image.area, out);
    EXPECT_EQ(Samples(out), (std::vector<int>{167, 83, 17, 153}));

    // Areas reaching outside the image are clipped to it.
    out = Garbage(image.organization);
    GetAverageColor(image, IntRect(-50, -50, 50, 50), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{167, 83, 17, 153}));
}

TEST(MeasureTest, AverageColorEdgeCases)
{
    Image<unsigned char> grey = MakeImage(Organization(1, false), IntRect(0, 0, 2, 1), 1);
    SetPixel(grey, 1, 0, {2});
    Pixel<unsigned char> out = Garbage(grey.organization);
    GetAverageColor(grey, grey.area, out);
    EXPECT_EQ(Samples(out), (std::vector<int>{2}));  // 1.5 rounds up

    Image<unsigned char> transparent = MakeImage(Organization(3, true), IntRect(0, 0, 2, 2), 0);
    for (int x = 0; x < 2; ++x)
        SetPixel(transparent, x, 0, {200, 200, 200, 0});
    out = Garbage(transparent.organization);
    // All weights are 0, so there is nothing to divide by. The result is all zeros, not the stored
    // colour 200.
    GetAverageColor(transparent, transparent.area, out);
    EXPECT_EQ(Samples(out), (std::vector<int>{0, 0, 0, 0}));

    out = Garbage(transparent.organization);
    // A rectangle of zero width, and below one wholly outside the image, leave no pixels to
    // average. The output must still be set to 0.
    GetAverageColor(transparent, IntRect(1, 1, 1, 5), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{0, 0, 0, 0}));
    out = Garbage(transparent.organization);
    GetAverageColor(transparent, IntRect(10, 10, 20, 20), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{0, 0, 0, 0}));
}

// The area is covered with copies of the tile, anchored at the tile's own position, and the
// average is taken over that pattern. Pixels of the image outside the tile don't count.
TEST(MeasureTest, AverageColorTileRepeatsTheTile)
{
    Image<unsigned char> image = MakeImage(Organization(1, false), IntRect(0, 0, 4, 1), 0);
    SetPixel(image, 1, 0, {10});
    SetPixel(image, 2, 0, {20});
    IntRect const tile(1, 0, 3, 1);
    Pixel<unsigned char> out = Garbage(image.organization);
    // Columns 1 to 3 read 10, 20 and then 10 again: 40 / 3 = 13.3. The image's own 0 in column 3
    // is ignored.
    GetAverageColorTile(image, tile, IntRect(1, 0, 4, 1), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{13}));
    // Column 0 lies left of the tile and wraps to its last column, giving 20, 10, 20 and 50 / 3 =
    // 16.7.
    GetAverageColorTile(image, tile, IntRect(0, 0, 3, 1), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{17}));
    // Negative offsets need care, since the C++ remainder of a negative number is negative or zero
    // and must be brought back into the tile. Column -100 is 101 left of the tile's start and
    // reads 20; row 7 wraps to row 0.
    GetAverageColorTile(image, tile, IntRect(-100, 7, -97, 8), out);  // far away, wrapped
    EXPECT_EQ(Samples(out), (std::vector<int>{17}));

    // An empty tile averages nothing instead of dividing by zero.
    out = Garbage(image.organization);
    GetAverageColorTile(image, IntRect(2, 0, 2, 1), IntRect(0, 0, 3, 1), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{0}));
}

TEST(MeasureTest, AverageColorTileSumsBeyondThirtyTwoBits)
{
    // 90,000 pixels of 255 x 255 each overflow 32-bit sums.
    Image<unsigned char> image = MakeImage(Organization(3, true), IntRect(0, 0, 1, 1), 255);
    Pixel<unsigned char> out = Garbage(image.organization);
    // Repeating a single pixel gives the large sum, 90,000 * 65,025 or about 5.9 billion, without
    // a large image.
    GetAverageColorTile(image, image.area, IntRect(0, 0, 300, 300), out);
    EXPECT_EQ(Samples(out), (std::vector<int>{255, 255, 255, 255}));
}

// ---- Grey copy

TEST(MeasureTest, QuickRGBToGray)
{
    Image<unsigned char> image = MakeImage(Organization(3, true), IntRect(5, 5, 8, 6), 0);
    // The expected greys fit a mean rounded to nearest: 61 / 3 = 20.3 gives 20, 1 / 3 gives 0 and
    // 2 / 3 gives 1. The last value in a pixel is alpha, which must be copied and not averaged in.
    // The area starts at 5, 5 to show that the copy keeps the position.
    SetPixel(image, 5, 5, {10, 20, 31, 7});
    SetPixel(image, 6, 5, {0, 0, 1, 8});
    SetPixel(image, 7, 5, {0, 1, 1, 9});
    BFImageBufferPtr grey = QuickRGBToGray(image);
    // Stops the test here on a null result, as the lines below dereference it.
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->organization.colorModel, ColorModelGray);
    EXPECT_EQ(grey->organization.colorChannels, 1);
    EXPECT_TRUE(grey->organization.hasAlpha);
    EXPECT_EQ(grey->bytesPerSample, 1);
    EXPECT_EQ(grey->area, image.area);
    Image<unsigned char> out(*grey);
    EXPECT_EQ(out.PixelAt(5, 5)[0], 20);
    EXPECT_EQ(out.PixelAt(6, 5)[0], 0);
    EXPECT_EQ(out.PixelAt(7, 5)[0], 1);
    EXPECT_EQ(out.PixelAt(5, 5)[1], 7);
    EXPECT_EQ(out.PixelAt(7, 5)[1], 9);

    // Alpha comes first in this source but last in the grey copy: 200 moves to index 1 and the
    // grey is made from 30, 60 and 90.
    Image<unsigned char> first = MakeImage(Organization(3, true, 0), IntRect(0, 0, 1, 1), 0);
    SetPixel(first, 0, 0, {200, 30, 60, 90});
    Image<unsigned char> firstOut(*QuickRGBToGray(first));
    EXPECT_EQ(firstOut.PixelAt(0, 0)[0], 60);
    EXPECT_EQ(firstOut.PixelAt(0, 0)[1], 200);

    Image<unsigned char> opaque = MakeImage(Organization(3, false), IntRect(0, 0, 1, 1), 3);
    BFImageBufferPtr opaqueGrey = QuickRGBToGray(opaque);
    ASSERT_TRUE(opaqueGrey);
    EXPECT_FALSE(opaqueGrey->organization.hasAlpha);

    // A source that is already grey yields a null pointer rather than a copy, so callers must
    // check the result.
    EXPECT_FALSE(QuickRGBToGray(MakeImage(Organization(1, false), IntRect(0, 0, 1, 1), 3)));
}

// ---- Bounding areas

TEST(MeasureTest, OpaqueArea)
{
    Image<unsigned char> image = MakeImage(Organization(3, true), IntRect(0, 0, 10, 10), 0);
    // With no opaque pixel the result is the empty rectangle at the origin.
    EXPECT_EQ(OpaqueArea(image), IntRect(0, 0, 0, 0));
    // Any alpha above 0 counts as opaque. Right and bottom are exclusive, so the single pixel 5, 7
    // gives 5, 7, 6, 8.
    image.PixelAt(5, 7)[3] = 1;
    EXPECT_EQ(OpaqueArea(image), IntRect(5, 7, 6, 8));
    image.PixelAt(2, 8)[3] = 255;
    image.PixelAt(8, 1)[3] = 3;
    // Three pixels that aren't in line: the left edge comes from column 2, the top from row 1, and
    // right and bottom from column 8 and row 8, plus one.
    EXPECT_EQ(OpaqueArea(image), IntRect(2, 1, 9, 9));

    // Without alpha everything is opaque.
    Image<unsigned char> opaque = MakeImage(Organization(3, false), IntRect(-2, -3, 4, 5), 0);
    EXPECT_EQ(OpaqueArea(opaque), IntRect(-2, -3, 4, 5));
}

TEST(MeasureTest, NonzeroArea)
{
    SingleChannelImage<float> floats = MakeMask<float>(IntRect(-5, -5, 5, 5), 0.0f);
    *floats.SampleAt(-3, 2) = -1.0f;
    *floats.SampleAt(1, 1) = std::numeric_limits<float>::quiet_NaN();
    // Negative samples and NaN don't count, so the test behaves like "greater than zero" and not
    // "different from zero"; NaN would pass the latter.
    EXPECT_EQ(NonzeroArea(floats), IntRect(0, 0, 0, 0));
    *floats.SampleAt(-4, 3) = 0.001f;
    *floats.SampleAt(2, -1) = 5.0f;
    // The box spans columns -4 to 2 and rows -1 to 3. Negative coordinates must not be confused
    // with the starting values of the search.
    EXPECT_EQ(NonzeroArea(floats), IntRect(-4, -1, 3, 4));

    SingleChannelImage<unsigned short> shorts = MakeMask<unsigned short>(IntRect(0, 0, 8, 8), 0);
    *shorts.SampleAt(7, 0) = 1;
    EXPECT_EQ(NonzeroArea(shorts), IntRect(7, 0, 8, 1));

    SingleChannelImage<unsigned char> bytes = MakeMask<unsigned char>(IntRect(0, 0, 0, 0), 0);
    EXPECT_EQ(NonzeroArea(bytes), IntRect(0, 0, 0, 0));

    // 1e-300 becomes 0 when converted to float, so the doubles have to be compared in their own
    // type.
    SingleChannelImage<double> doubles = MakeMask<double>(IntRect(0, 0, 3, 3), 0.0);
    *doubles.SampleAt(1, 2) = 1e-300;
    EXPECT_EQ(NonzeroArea(doubles), IntRect(1, 2, 2, 3));
}

// ---- Brighten

TEST(MeasureTest, Brighten)
{
    // Products are cut, not rounded: 101 * 1.5 = 151.5 gives 151 and 101 * 0.5 = 50.5 gives 50.
    // Results above 255 stay at 255. Converting a NaN or an out-of-range double to an integer type
    // is undefined in C++, so the limits must be applied before the cast.
    struct Case {
        double factor;
        int in, out;
    } const cases[] = {
        {1.5, 200, 255}, {1.5, 101, 151}, {0.5, 101, 50}, {1.0, 77, 77},
        // Negative factors darken to 0 rather than wrapping.
        {-1.0, 100, 0}, {std::nan(""), 100, 0},
    };
    for (auto const& c : cases) {
        Image<unsigned char> image = MakeImage(Organization(3, true), IntRect(0, 0, 2, 1), static_cast<unsigned char>(c.in));
        Brighten(image, c.factor);
        EXPECT_EQ(image.PixelAt(1, 0)[0], c.out) << c.factor << " " << c.in;
        EXPECT_EQ(image.PixelAt(1, 0)[2], c.out);
        // Alpha keeps its value whatever the factor.
        EXPECT_EQ(image.PixelAt(1, 0)[3], c.in);
    }
}

// ---- Edge-following blur

struct AlwaysAbort : AbortTester {
    bool AbortRequested() override { return true; }
};

struct ProgressLog : ProgressUpdateSink {
    void UpdateProgress(double fraction) override { values.push_back(fraction); }
    std::vector<double> values;
};

// Row by row, from the area's top left corner; widening to int makes byte values print as numbers.
template <typename T>
std::vector<int> Dump(SingleChannelImage<T> const& image)
{
    std::vector<int> out;
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            out.push_back(*image.SampleAt(x, y));
    return out;
}

// The blur averages a pixel with its two neighbours along the edge, at right angles to the
// gradient. On a straight horizontal or vertical edge these neighbours equal the pixel itself, so
// nothing changes. On a flat area the gradient stays below the threshold and the pixel is skipped.
TEST(MeasureTest, AnisotropicBlurLeavesFlatAreasAndStraightEdges)
{
    DummyAbortTester never;
    ProgressLog log;
    ProgressRange range(&log, 0.0, 1.0);

    SingleChannelImage<unsigned char> flat = MakeMask<unsigned char>(IntRect(0, 0, 6, 5), 80);
    AnisotropicBlur(flat, 0.01, never, range);
    EXPECT_EQ(Dump(flat), Dump(MakeMask<unsigned char>(IntRect(0, 0, 6, 5), 80)));

    SingleChannelImage<unsigned short> horizontal = MakeMask<unsigned short>(IntRect(0, 0, 6, 6), 1000);
    for (int y = 3; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            *horizontal.SampleAt(x, y) = 30000;
    std::vector<int> const before = Dump(horizontal);
    AnisotropicBlur(horizontal, 0.1, never, range);
    EXPECT_EQ(Dump(horizontal), before);

    SingleChannelImage<unsigned char> vertical = MakeMask<unsigned char>(IntRect(0, 0, 6, 6), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            *vertical.SampleAt(x, y) = 255;
    std::vector<int> const verticalBefore = Dump(vertical);
    AnisotropicBlur(vertical, 0.1, never, range);
    EXPECT_EQ(Dump(vertical), verticalBefore);

    // In a 2 x 2 image each pixel lies on the border, so none has neighbours on both sides in
    // either direction. With a threshold above 0 they are left alone despite the strong contrast.
    SingleChannelImage<unsigned char> tiny = MakeMask<unsigned char>(IntRect(0, 0, 2, 2), 0);
    *tiny.SampleAt(1, 1) = 255;
    AnisotropicBlur(tiny, 0.01, never, range);
    EXPECT_EQ(Dump(tiny), (std::vector<int>{0, 0, 0, 255}));
}

TEST(MeasureTest, AnisotropicBlurSmoothsAlongADiagonalEdge)
{
    DummyAbortTester never;
    ProgressRange range(nullptr, 0.0, 1.0);
    SingleChannelImage<unsigned char> image = MakeMask<unsigned char>(IntRect(0, 0, 5, 5), 0);
    *image.SampleAt(2, 2) = 255;  // a lone bright point has a gradient only around it
    *image.SampleAt(1, 2) = 100;
    // At 1, 2 the left neighbour is 0 and the right one 255, while those above and below are both
    // 0. The mean along the vertical is (0 + 100 + 0) / 3 = 33. The corner has no gradient and
    // stays 0.
    AnisotropicBlur(image, 0.05, never, range);
    // (1, 2): gradient (255, 0), so it is sampled vertically between two zeros.
    EXPECT_EQ(*image.SampleAt(1, 2), 33);
    EXPECT_EQ(*image.SampleAt(0, 0), 0);
}

TEST(MeasureTest, AnisotropicBlurWithoutThresholdReachesTheBorder)
{
    DummyAbortTester never;
    ProgressRange range(nullptr, 0.0, 1.0);
    SingleChannelImage<unsigned char> image = MakeMask<unsigned char>(IntRect(0, 0, 3, 3), 90);
    // Threshold 0 lets even flat pixels through. The corner averages the outside value 0 with its
    // own 90 and the 90 below it: 180 / 3 = 60.
    AnisotropicBlur(image, 0.0, never, range);
    // Border pixels are sampled vertically; above the image is the outside value 0.
    EXPECT_EQ(*image.SampleAt(0, 0), 60);
}

TEST(MeasureTest, AnisotropicBlurReportsProgressPerRow)
{
    DummyAbortTester never;
    ProgressLog log;
    ProgressRange range(&log, 0.5, 1.0);
    SingleChannelImage<unsigned char> image = MakeMask<unsigned char>(IntRect(0, 0, 4, 4), 0);
    // The range 0.5 to 1.0 is divided over four rows, so the first report is 0.5 + 0.5 / 4 = 0.625
    // and the last reaches the end exactly.
    AnisotropicBlur(image, 0.5, never, range);
    ASSERT_EQ(log.values.size(), 4u);
    EXPECT_DOUBLE_EQ(log.values[0], 0.625);
    EXPECT_DOUBLE_EQ(log.values[3], 1.0);
}

// The abort check has to come before a row is written or reported. Threshold 0 makes a late check
// visible: the pixel above the bright point would become (0 + 0 + 200) / 3 = 66.
TEST(MeasureTest, AnisotropicBlurAbortsBeforeTheFirstRow)
{
    AlwaysAbort abort;
    ProgressLog log;
    ProgressRange range(&log, 0.0, 1.0);
    SingleChannelImage<unsigned char> image = MakeMask<unsigned char>(IntRect(0, 0, 4, 4), 0);
    *image.SampleAt(1, 1) = 200;
    std::vector<int> const before = Dump(image);
    EXPECT_THROW(AnisotropicBlur(image, 0.0, abort, range), RenderAbortException);
    EXPECT_EQ(Dump(image), before);
    EXPECT_TRUE(log.values.empty());
}

} // namespace
