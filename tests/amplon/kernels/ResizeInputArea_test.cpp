/*
 * Pins down which input rectangle a resize needs for a given output rectangle. Settings go into
 * ResizeInputArea, and the results are compared with rectangles worked out by hand. The sharpening
 * radius, which can widen the margin, is also checked on its own.
 */
#include <gtest/gtest.h>

#include "ResizeInputArea.h"

using namespace amplon;

TEST(ResizeInputArea, MarginsAndMappingTable)
{
    struct Case
    {
        char const* what;
        IntRect output, outputImage, crop;
        int method;
        float custom, resolution;
        int jpeg, texture;
        IntRect expected;
    };
    IntRect const same(0, 0, 100, 100);
    // Margins are taken in output pixels before mapping, the additions in input pixels after it.
    // For the 2x case, left is (40 - 8 - 99.5) / 2 + 49.5 = 15.75, rounded up to 16, less 2 and 8
    // gives 6.
    Case const cases[] = {
        {"same size, nothing on: grown by 8 + 2", {10, 20, 50, 60}, same, same, 0, 0, 240, 0, 0, {0, 10, 60, 70}},
        {"same size, crop moved by 5", {10, 20, 50, 60}, same, {5, 5, 105, 105}, 0, 0, 240, 0, 0, {5, 15, 65, 75}},
        {"2x screen: margin 8, +2, +8", {40, 40, 80, 80}, {0, 0, 200, 200}, same, 1, 0, 240, 0, 0, {6, 6, 54, 54}},
        {"16x: margin 16", {800, 800, 816, 816}, {0, 0, 1600, 1600}, same, 1, 0, 240, 0, 0, {39, 39, 62, 62}},
        {"custom radius 12.5: margin 13", {10, 20, 50, 60}, same, same, 5, 12.5f, 240, 0, 0, {-5, 5, 65, 75}},
        {"JPEG repair 1: extra 4", {10, 20, 50, 60}, same, same, 0, 0, 240, 1, 0, {-4, 6, 64, 74}},
        {"JPEG repair 100: extra 4", {10, 20, 50, 60}, same, same, 0, 0, 240, 100, 0, {-4, 6, 64, 74}},
        {"texture 1: extra 2", {10, 20, 50, 60}, same, same, 0, 0, 240, 0, 1, {-2, 8, 62, 72}},
    };
    for (Case const& c : cases)
    {
        // Fresh settings for each case, so nothing carries over from the one before.
        InputAreaSettings s;
        s.outputImage = c.outputImage;
        s.crop = c.crop;
        s.sharpeningMethod = c.method;
        s.customRadius = c.custom;
        s.resolution = c.resolution;
        s.jpegRepairAmount = c.jpeg;
        s.textureAmount = c.texture;
        EXPECT_EQ(ResizeInputArea(c.output, s), c.expected) << c.what;
    }
}

TEST(ResizeInputArea, SharpeningRadiusByMethod)
{
    struct Case { int method; float resolution, custom, radius; };
    // Method 5 returns the custom radius as given; the unlisted method 9 falls back to 1.
    for (Case c : {Case{0, 240, 0, 0.85f}, Case{1, 240, 0, 0.85f}, Case{2, 100, 0, 1.625f}, Case{2, 720, 0, 6.5f},
                   Case{3, 240, 0, 2.25f}, Case{4, 480, 0, 3.5f}, Case{5, 240, 12.5f, 12.5f}, Case{9, 240, 0, 1.0f}})
        EXPECT_FLOAT_EQ(OutputSharpeningRadius(c.method, c.resolution, c.custom), c.radius) << c.method;
}

TEST(ResizeInputArea, EmptyCropCountsAsOnePixelWide)
{
    InputAreaSettings s;
    s.outputImage = IntRect(0, 0, 100, 100);
    s.crop = IntRect(0, 0, 0, 100);
    // Scale 100 across: margin 4 sqrt(100) = 40 output pixels.
    IntRect const r = ResizeInputArea(IntRect(0, 0, 10, 10), s);
    EXPECT_FALSE(r.IsEmpty());
    // The margin from the horizontal scale widens the rows too, though their own scale is 1: -40 -
    // 2 - 8 = -50.
    EXPECT_EQ(r.top, int(std::ceil((-40 - 49.5) / 1.0 + 49.5)) - 2 - 8);
}
