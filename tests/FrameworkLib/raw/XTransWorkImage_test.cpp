/*
 * Follows a work image through its stages: preparing it from raw samples, filling the missing
 * colours near the border, copying it to an output buffer and releasing it. The area and the value
 * functions use the coordinates of the full picture, whereas pixel and colour count from the work
 * image's own corner, so most checks convert between the two. Each pixel has four 16-bit samples;
 * preparation puts the raw value in the first three, and the border fill later replaces those
 * whose colour it finds nearby.
 */
#include "XTransWorkImage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "BFImageBuffer.h"
#include "XTransTestImages.h"

using namespace xtranstest;

TEST(XTransWorkImage, PrepareReanchorsThePatternAndFillsGrey)
{
    Pattern pattern = standardLayout();
    pattern[1][2] = 3;  // a second green code
    // Both 7 and 13 leave 1 when divided by 6, so the layout shifts by one row and one column, and
    // the code 3 set at [1][2] turns up at local [0][1]. A 9x5 size also shows that the image need
    // not hold whole pattern periods.
    const IntRect area(7, 13, 7 + 9, 13 + 5);
    XTransWorkImage work = workImage(area, pattern, [](int x, int y, int) { return x * 100 + y; });
    ASSERT_FALSE(work.failed);
    EXPECT_EQ(work.width, 9);
    EXPECT_EQ(work.height, 5);
    EXPECT_EQ(work.patternSize, 6);
    // Row 1 of the layout, rotated left by one column, with 3 read as green.
    EXPECT_EQ(work.localPattern[0], (std::vector<int>{1, 1, 2, 1, 2, 0}));
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
        {
            const int code = pattern[size_t((13 + i) % 6)][size_t((7 + j) % 6)];
            EXPECT_EQ(work.localPattern[size_t(i)][size_t(j)], code == 3 ? 1 : code);
        }
    // Coordinates left of or above the image wrap into the pattern, so -1 reads its last row and
    // column.
    EXPECT_EQ(work.colour(-1, -1), work.localPattern[5][5]);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x)
        {
            const uint16_t* p = work.pixel(x, y);
            const int v = (x + 7) * 100 + (y + 13);
            EXPECT_EQ(p[0], v);
            EXPECT_EQ(p[1], v);
            EXPECT_EQ(p[2], v);
            EXPECT_EQ(p[3], 0);
        }
    ASSERT_EQ(work.labCurve.size(), 65536u);
    // The curve has the shape of the CIELAB function: 16 / 116 at zero, and the cube root higher
    // up, which gives 1 at the top and about 0.7937 for one half.
    EXPECT_FLOAT_EQ(work.labCurve[0], 0.13793103f);
    EXPECT_FLOAT_EQ(work.labCurve[65535], 1.0f);
    EXPECT_NEAR(work.labCurve[32768], 0.7937, 1e-4);

    releaseXTransWorkImage(work);
    EXPECT_FALSE(work.hasPixels());
    EXPECT_TRUE(work.localPattern.empty());
    EXPECT_TRUE(work.labCurve.empty());
}

TEST(XTransWorkImage, PrepareFailsOnMismatchedInput)
{
    XTransWorkImage tooFew;
    // Five values cannot fill a 3x2 area. The second case passes the right six, so only the
    // shortened pattern row can make it fail.
    prepareXTransWorkImage(tooFew, std::vector<float>(5, 0.0f), IntRect(0, 0, 3, 2), standardLayout());
    EXPECT_TRUE(tooFew.failed);
    EXPECT_FALSE(tooFew.hasPixels());

    XTransWorkImage ragged;
    Pattern pattern = standardLayout();
    pattern[4].pop_back();
    prepareXTransWorkImage(ragged, std::vector<float>(6, 0.0f), IntRect(0, 0, 3, 2), pattern);
    EXPECT_TRUE(ragged.failed);
}

// Red 100, green 200, blue 300: every band pixel gets the missing colours
// of its 3x3 neighbourhood, or keeps its value where a colour is absent.
TEST(XTransWorkImage, BorderFillAveragesMissingColoursInTheBandOnly)
{
    const int level[3] = {100, 200, 300};
    const IntRect area(2, 1, 2 + 20, 1 + 16);
    XTransWorkImage work = workImage(area, standardLayout(), [&](int, int, int c) { return level[c]; });
    xtransBorderFill(work, 6);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
        {
            const int own = work.colour(x, y);
            // With a band of 6 the untouched interior is x 6 to 13 and y 6 to 9.
            const bool band = y < 6 || y >= 10 || x < 6 || x >= 14;
            bool present[3] = {false, false, false};
            // The neighbourhood is cut off at the image edges, so a corner pixel sees only 4
            // pixels and is more likely to lack a colour.
            for (int ny = std::max(0, y - 1); ny <= std::min(15, y + 1); ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(19, x + 1); ++nx)
                    present[work.colour(nx, ny)] = true;
            for (int c = 0; c < 3; ++c)
            {
                // Preparation left the pixel's own value in all three samples, so that is what
                // remains in the interior or where a colour is absent.
                const int expected = (band && present[c]) ? level[c] : level[own];
                EXPECT_EQ(work.pixel(x, y)[c], expected) << x << "," << y << " channel " << c;
            }
        }
}

TEST(XTransWorkImage, BorderFillAveragesWithIntegerDivision)
{
    // Pixel (0, 0) of the layout is green with one blue and one red
    // neighbour in the image corner; make the corner's blues differ.
    XTransWorkImage work = workImage(IntRect(0, 0, 12, 12), standardLayout(), [](int x, int y, int) {
        // The value differs from pixel to pixel, so the result shows which neighbours were
        // averaged: (3, 1) is 1000 + 21 + 3 = 1024.
        return 1000 + x * 7 + y * 3;
    });
    xtransBorderFill(work, 6);
    // (1, 0) is blue (1007), (0, 1) red (1003), so the green corner gets them.
    EXPECT_EQ(work.pixel(0, 0)[2], 1007);
    EXPECT_EQ(work.pixel(0, 0)[0], 1003);
    // Red (4, 0): blues around it are (3, 1) = 1024 and (5, 1) = 1038.
    EXPECT_EQ(work.pixel(4, 0)[2], (1024 + 1038) / 2);

    // The band is at most half the image.
    XTransWorkImage small = workImage(IntRect(0, 0, 3, 3), standardLayout(), [](int, int, int) { return 5; });
    // A band of 6 is wider than this 3x3 image, so the fill has to limit it to stay within the
    // pixels.
    xtransBorderFill(small, 6);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(small.pixel(x, y)[0], 5);
}

TEST(XTransWorkImage, WriteOutputCopiesByTheOutputsOwnLayout)
{
    XTransWorkImage work = workImage(IntRect(10, 20, 30, 40), standardLayout(), [](int x, int y, int) {
        return x * 1000 + y;
    });
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
        {
            // Offsets of 1 and 2 make the three channels differ, so swapped samples would show up
            // in the output.
            work.pixel(x, y)[1] += 1;
            work.pixel(x, y)[2] += 2;
        }
    // Four samples per pixel: the fourth stays as it was.
    BFImageBuffer rgba(PixelOrganization(ColorModelRGB, 3, true), IntRect(14, 25, 21, 33), 2);
    // The filler makes an unwritten 16-bit sample read as 0xABAB, which is how the fourth sample
    // is checked below.
    std::memset(rgba.data, 0xAB, size_t(rgba.bufferSize));
    ASSERT_TRUE(writeXTransOutput(work, rgba));
    for (int y = 25; y < 33; ++y)
        for (int x = 14; x < 21; ++x)
        {
            // The output keeps full-picture coordinates: its corner (14, 25) comes from work pixel
            // (4, 5) and holds 14025.
            const int v = x * 1000 + y;
            EXPECT_EQ(*TypedSample<uint16_t>(rgba, x, y, 0), v);
            EXPECT_EQ(*TypedSample<uint16_t>(rgba, x, y, 1), v + 1);
            EXPECT_EQ(*TypedSample<uint16_t>(rgba, x, y, 2), v + 2);
            EXPECT_EQ(*TypedSample<uint16_t>(rgba, x, y, 3), 0xABAB);
        }

    // The first buffer ends at column 31, one past the work image's right edge at 30. The second
    // lies inside but has one-byte samples. Both must be refused with the filler still in their
    // first byte.
    BFImageBuffer outside(PixelOrganization(), IntRect(25, 25, 31, 30), 2);
    BFImageBuffer bytes(PixelOrganization(), IntRect(14, 25, 21, 33), 1);
    for (BFImageBuffer* out : {&outside, &bytes})
    {
        std::memset(out->data, 0xAB, size_t(out->bufferSize));
        EXPECT_FALSE(writeXTransOutput(work, *out));
        EXPECT_EQ(static_cast<unsigned char*>(out->data)[0], 0xAB);
    }
}
