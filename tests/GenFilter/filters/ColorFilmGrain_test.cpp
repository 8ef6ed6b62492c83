/*
 * Runs applyColorGrain in place on a synthetic picture and checks that the grain does not depend
 * on the tiling, keeps greys grey when asked to, and stays within 0 to 1 for extreme settings. The
 * fixture supplies the render setup and the picture; a test changes single settings before it
 * applies the grain. grayPixelHue, the hue source for grey pixels, is checked directly.
 */
#include "ColorFilmGrain.h"

#include "ColorConversions.h"
#include "CreativeTestImages.h"
#include "FourCharCode.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace creativetest;

namespace {

class ColorFilmGrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setup.setArea(IntRect(0, 0, 600, 400));
        setup.edit.setValue(fourCharCode("CGst"), 150.0);
    }
    BFImageBufferPtr scene(IntRect const& area)
    {
        auto image = makeImage(area, 3, true);
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // The remainder is 0 to 96, so v covers 0 to 1 with both ends included. At x = 5,
                // y = 3 it is 86, which gives 86 / 96 = 0.896.
                float const v = float((x * 13 + y * 7) % 97) / 96.0f;
                // Every fifth column grey, so the random hues are tested too.
                if (x % 5 == 0)
                    setPixel(*image, x, y, v, v, v);
                else
                    setPixel(*image, x, y, v, 1.0f - v, 0.5f);
                at(*image, x, y, 3) = 0.75f;
            }
        return image;
    }
    RenderSetup setup;
};

TEST_F(ColorFilmGrainTest, SameGrainForAnyTileLayout)
{
    IntRect const area(5, 3, 85, 63);
    auto const whole = scene(area);
    applyColorGrain(setup.parameters, 9, nullptr, *whole, *whole);
    // The grain must have changed a colour; otherwise the comparison of tilings below would pass
    // with no grain at all.
    EXPECT_NE(firstDifference(*whole, *scene(area), 3), -1);
    for (unsigned n : {4u, 9u})
    {
        // A new picture for each strip count, since the grain is written over its input.
        auto const tiled = scene(area);
        for (IntRect const& r : area.DivideIntoHorizontalStrips(n))
        {
            // The view has to write into the pixels of tiled, because the comparison after the
            // loop reads the result from there.
            BFImageBuffer view(*tiled, r);
            applyColorGrain(setup.parameters, 9, nullptr, view, view);
        }
        EXPECT_EQ(firstDifference(*whole, *tiled, 4), -1) << n;
    }
}

TEST_F(ColorFilmGrainTest, NoColourVariationKeepsGreysGrey)
{
    setup.edit.setValue(fourCharCode("CGgc"), 0);
    IntRect const area(0, 0, 40, 20);
    auto const image = scene(area);
    applyColorGrain(setup.parameters, 2, nullptr, *image, *image);
    // Steps of 5 visit just the columns that scene() made grey.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; x += 5)
        {
            EXPECT_EQ(at(*image, x, y, 0), at(*image, x, y, 1));
            EXPECT_EQ(at(*image, x, y, 1), at(*image, x, y, 2));
            EXPECT_EQ(at(*image, x, y, 3), 0.75f);
        }
}

TEST_F(ColorFilmGrainTest, DegenerateSlidersStayInRange)
{
    setup.edit.setValue(fourCharCode("GrMi"), 0.0);
    setup.edit.setValue(fourCharCode("GrHi"), 0.0);
    setup.edit.setValue(fourCharCode("CGgc"), 1000);
    setup.edit.setValue(fourCharCode("CGsr"), -3.0);
    IntRect const area(0, 0, 30, 30);
    auto const image = scene(area);
    at(*image, 1, 1, 0) = std::nanf("");
    applyColorGrain(setup.parameters, 2, nullptr, *image, *image);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const v = at(*image, x, y, c);
                // A comparison with NaN is false, so this also fails if the NaN put in at (1, 1)
                // comes out again.
                ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << x << "," << y;
            }
}

TEST_F(ColorFilmGrainTest, GreyHuesDependOnPositionOnly)
{
    EXPECT_EQ(grayPixelHue(4, 10, 20), grayPixelHue(4, 10, 20));
    // A step of one pixel, or another first argument as in the next line, has to give another hue.
    EXPECT_NE(grayPixelHue(4, 10, 20), grayPixelHue(4, 11, 20));
    EXPECT_NE(grayPixelHue(4, 10, 20), grayPixelHue(5, 10, 20));
    for (int x = 0; x < 200; ++x)
    {
        float const h = grayPixelHue(1, x, 3);
        EXPECT_TRUE(h >= 0.0f && h < 1.0f);
    }
}

}  // namespace
