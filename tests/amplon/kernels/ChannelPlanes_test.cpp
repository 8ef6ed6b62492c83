/*
 * Takes alpha into colour and back out again on tiny images whose results can be worked out by
 * hand. An interleaved image is split into one plane per channel, with straight colour
 * premultiplied on the way, and merged back with alpha divided out; UnpremultiplyAlpha does the
 * division in place. The two divisions differ at alpha 0, where Merge clears the pixel and
 * UnpremultiplyAlpha leaves its colour alone.
 */
#include <gtest/gtest.h>

#include "ChannelPlanes.h"
#include "SyntheticImages.h"
#include "UnpremultiplyAlpha.h"

using namespace amplon;
using namespace amplon::test;

TEST(ChannelPlanes, SplitPremultipliesStraightColour)
{
    NoAbort abort;
    Image<unsigned short> image(Rgba(), IntRect(0, 0, 2, 1));
    unsigned short const pixels[8] = {1001, 1000, 7, 16384, 1001, 1000, 7, 32768};
    std::copy_n(pixels, 8, image.PixelAt(0, 0));
    ChannelPlanes<unsigned short> planes(4, image.area, 1);
    planes.Split(image, abort);
    auto at = [&](int plane, int x) { return *planes.planes[size_t(plane)]->SampleAt(x, 0); };
    // Half alpha on an odd value shows the rounding: 1001 * 16384 / 32768 = 500.5 goes up to 501,
    // while 1000 gives exactly 500.
    EXPECT_EQ(at(0, 0), 501);
    EXPECT_EQ(at(1, 0), 500);
    EXPECT_EQ(at(3, 0), 16384);
    EXPECT_EQ(at(0, 1), 1001);  // full alpha: unchanged
    EXPECT_EQ(at(1, 1), 1000);
}

TEST(ChannelPlanes, MergeDividesAlphaOutAndClearsTransparentPixels)
{
    NoAbort abort;
    Image<unsigned short> image(Rgba(), IntRect(0, 0, 2, 1));
    ChannelPlanes<unsigned short> planes(4, image.area, 1);
    unsigned short const values[4][2] = {{501, 900}, {8192, 900}, {20000, 900}, {16384, 0}};
    for (int p = 0; p < 4; ++p)
        for (int x = 0; x < 2; ++x)
            *planes.planes[size_t(p)]->SampleAt(x, 0) = values[p][x];
    planes.Merge(image, abort);
    unsigned short const* p = image.PixelAt(0, 0);
    EXPECT_EQ(p[0], 1002);   // (501 * 32768 + 8192) / 16384
    EXPECT_EQ(p[1], 16384);
    EXPECT_EQ(p[2], 32768);  // limited
    EXPECT_EQ(p[3], 16384);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(p[4 + c], 0) << c;
}

TEST(ChannelPlanes, ImagesWithoutAlphaGoChannelForChannel)
{
    NoAbort abort;
    // The area starts at (2, 3), so a plane addressed from zero instead of in image coordinates
    // would fail here.
    auto const image = RandomImage<unsigned char>(Rgb(), IntRect(2, 3, 7, 6), 255, 5);
    ChannelPlanes<unsigned char> planes(3, image.area, 1);
    planes.Split(image, abort);
    Image<unsigned char> back(Rgb(), image.area);
    planes.Merge(back, abort);
    for (int y = 3; y < 6; ++y)
        for (int x = 2; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(back.PixelAt(x, y)[c], image.PixelAt(x, y)[c]);
}

TEST(UnpremultiplyAlpha, DividesColourByAlphaLimitedToFullScale)
{
    Image<unsigned short> image(Rgba(true), IntRect(0, 0, 3, 1));
    unsigned short const pixels[12] = {8192, 20000, 0, 16384, 500, 600, 700, 0, 32768, 1, 2, 32768};
    std::copy_n(pixels, 12, image.PixelAt(0, 0));
    UnpremultiplyAlpha(image);
    // Pixel by pixel: 8192 doubles to 16384 and 20000 would reach 40000 but stops at 32768; alpha
    // 0 has no quotient, so 500, 600, 700 stay; full alpha changes nothing.
    unsigned short const expected[12] = {16384, 32768, 0, 16384, 500, 600, 700, 0, 32768, 1, 2, 32768};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(image.PixelAt(0, 0)[i], expected[i]) << i;
    EXPECT_EQ(image.organization.alphaMode, 1);
    Image<unsigned char> eight(Rgba(true), IntRect(0, 0, 1, 1));
    unsigned char const p8[4] = {200, 50, 0, 100};
    std::copy_n(p8, 4, eight.PixelAt(0, 0));
    UnpremultiplyAlpha(eight);
    // 200 * 255 / 100 = 510 is limited to 255, and 50 * 255 / 100 = 127.5 rounds up to 128.
    EXPECT_EQ(eight.PixelAt(0, 0)[0], 255);
    EXPECT_EQ(eight.PixelAt(0, 0)[1], 128);
}
