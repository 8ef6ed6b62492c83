/*
 * Checks that fully transparent pixels, those with alpha 0, get a pattern of cells 3 pixels wide
 * and 5 high, while alpha itself and the other pixels stay as they were. The tests fill an image
 * with one value, set single alphas where needed, run the call in place and compare samples. The
 * expected colours depend on the coordinates modulo 6 and 10 and on the colour model.
 */
#include <gtest/gtest.h>

#include <array>

#include "BFImageUtilsCheckerboard.h"

namespace {

using BFImageUtils::CheckerboardInTransparentAreas;

template <typename T>
Image<T> MakeImage(ColorModel model, int colors, bool alpha, IntRect const& area, T fill, int alphaLast = 1)
{
    PixelOrganization org(model, colors, alpha);
    org.alphaLast = alphaLast;
    Image<T> image(org, area);
    image.Fill(fill, area);
    return image;
}

// Returns four samples in stored order, so it needs an image with at least four channels; alpha
// comes out last because the callers use images with alpha last.
std::array<int, 4> RGBA(Image<unsigned char> const& image, int x, int y)
{
    unsigned char const* p = image.PixelAt(x, y);
    return {p[0], p[1], p[2], p[3]};
}

TEST(CheckerboardTest, CellsAtTheOrigin)
{
    // 13 x 21 is two full periods of 6 x 10 and one pixel more, so the repeats are covered: (12,
    // 20) is (0, 0) again and (9, 15) is (3, 5).
    Image<unsigned char> image = MakeImage<unsigned char>(ColorModelRGB, 3, true, IntRect(0, 0, 13, 21), 0);
    CheckerboardInTransparentAreas(image);

    std::array<int, 4> const magenta{255, 0, 255, 0}, green{0, 255, 0, 0}, black{0, 0, 0, 0};
    struct Case {
        int x, y;
        std::array<int, 4> expected;
    } const cases[] = {
        {0, 0, magenta}, {2, 4, magenta}, {3, 0, black}, {5, 4, black}, {0, 5, black},
        {2, 9, black},   {3, 5, green},   {5, 9, green}, {6, 10, magenta}, {12, 20, magenta},
        {9, 15, green},  {6, 15, black},
    };
    for (auto const& c : cases)
        EXPECT_EQ(RGBA(image, c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(CheckerboardTest, PatternIsAnchoredAtTheOriginNotTheImage)
{
    Image<unsigned char> image = MakeImage<unsigned char>(ColorModelRGB, 3, true, IntRect(1, 0, 8, 5), 0);
    CheckerboardInTransparentAreas(image);
    for (int y = 0; y < 5; ++y) {
        for (int x = 1; x < 8; ++x) {
            // The image starts at x = 1, so the first cell shows only columns 1 and 2; counting
            // from the image's edge would make it reach to column 3.
            std::array<int, 4> const expected =
                (x < 3 || x >= 6) ? std::array<int, 4>{255, 0, 255, 0} : std::array<int, 4>{0, 0, 0, 0};
            EXPECT_EQ(RGBA(image, x, y), expected) << x << "," << y;
        }
    }
}

TEST(CheckerboardTest, NegativeCoordinates)
{
    Image<unsigned char> image = MakeImage<unsigned char>(ColorModelRGB, 3, true, IntRect(-4, -6, 0, 0), 0);
    CheckerboardInTransparentAreas(image);
    // C++ gives -1 % 6 = -1, so the pattern needs a remainder that is not negative: -1 becomes 5
    // across and 9 down, which is a green cell.
    EXPECT_EQ(RGBA(image, -1, -1), (std::array<int, 4>{0, 255, 0, 0}));
    EXPECT_EQ(RGBA(image, -4, -6), (std::array<int, 4>{255, 0, 255, 0}));  // mod 6 = 2, mod 10 = 4
    EXPECT_EQ(RGBA(image, -3, -1), (std::array<int, 4>{0, 255, 0, 0}));    // mod 6 = 3, mod 10 = 9
    EXPECT_EQ(RGBA(image, -4, -1), (std::array<int, 4>{0, 0, 0, 0}));      // mod 6 = 2, mod 10 = 9
}

TEST(CheckerboardTest, OnlyFullyTransparentPixelsChange)
{
    Image<unsigned char> image = MakeImage<unsigned char>(ColorModelRGB, 3, true, IntRect(0, 0, 2, 1), 7);
    image.PixelAt(0, 0)[3] = 1;
    image.PixelAt(1, 0)[3] = 0;
    CheckerboardInTransparentAreas(image);
    EXPECT_EQ(RGBA(image, 0, 0), (std::array<int, 4>{7, 7, 7, 1}));
    EXPECT_EQ(RGBA(image, 1, 0), (std::array<int, 4>{255, 0, 255, 0}));

    Image<float> floats = MakeImage<float>(ColorModelRGB, 3, true, IntRect(0, 0, 1, 1), 0.5f);
    // 0.001 would round to 0 in 8 bits but still counts as not transparent.
    floats.PixelAt(0, 0)[3] = 0.001f;
    CheckerboardInTransparentAreas(floats);
    EXPECT_EQ(floats.PixelAt(0, 0)[0], 0.5f);
    floats.PixelAt(0, 0)[3] = 0.0f;
    CheckerboardInTransparentAreas(floats);
    EXPECT_EQ(floats.PixelAt(0, 0)[0], 1.0f);
    EXPECT_EQ(floats.PixelAt(0, 0)[1], 0.0f);
}

TEST(CheckerboardTest, SixteenBitAlphaFirst)
{
    Image<unsigned short> image =
        MakeImage<unsigned short>(ColorModelRGB, 3, true, IntRect(0, 0, 1, 1), 0, /*alphaLast*/ 0);
    CheckerboardInTransparentAreas(image);
    unsigned short const* p = image.PixelAt(0, 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 32768);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 32768);
}

TEST(CheckerboardTest, CMYKAndGreyPatterns)
{
    // Four colours and alpha make five samples per pixel. The fourth colour is full in both
    // coloured cells and 0 in the others.
    Image<unsigned char> cmyk = MakeImage<unsigned char>(ColorModelCMYK, 4, true, IntRect(0, 0, 6, 10), 0);
    CheckerboardInTransparentAreas(cmyk);
    unsigned char const* first = cmyk.PixelAt(0, 0);
    unsigned char const* diagonal = cmyk.PixelAt(3, 5);
    unsigned char const* other = cmyk.PixelAt(3, 0);
    EXPECT_EQ((std::array<int, 5>{first[0], first[1], first[2], first[3], first[4]}),
              (std::array<int, 5>{255, 0, 255, 255, 0}));
    EXPECT_EQ((std::array<int, 5>{diagonal[0], diagonal[1], diagonal[2], diagonal[3], diagonal[4]}),
              (std::array<int, 5>{0, 255, 0, 255, 0}));
    EXPECT_EQ((std::array<int, 4>{other[0], other[1], other[2], other[3]}), (std::array<int, 4>{0, 0, 0, 0}));

    // These models get full scale in both kinds of coloured cell. For grey, colors - 1 is 0, so
    // those checks look at the single colour again.
    for (ColorModel model : {ColorModelGray, ColorModelLab, ColorModel(1003)}) {
        int const colors = model == ColorModelGray ? 1 : 3;
        Image<unsigned char> image = MakeImage<unsigned char>(model, colors, true, IntRect(0, 0, 6, 10), 0);
        CheckerboardInTransparentAreas(image);
        EXPECT_EQ(image.PixelAt(0, 0)[0], 255);
        EXPECT_EQ(image.PixelAt(3, 5)[0], 255);
        EXPECT_EQ(image.PixelAt(3, 0)[0], 0);
        EXPECT_EQ(image.PixelAt(0, 5)[colors - 1], 0);
        EXPECT_EQ(image.PixelAt(0, 0)[colors - 1], 255);
        EXPECT_EQ(image.PixelAt(0, 0)[colors], 0);
    }
}

TEST(CheckerboardTest, ImageWithoutAlphaIsUnchanged)
{
    // The samples are 0, so taking index 3, the next pixel's first sample, for alpha would find
    // the pixel transparent and draw on it.
    Image<unsigned char> image = MakeImage<unsigned char>(ColorModelRGB, 3, false, IntRect(0, 0, 4, 4), 0);
    CheckerboardInTransparentAreas(image);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image.PixelAt(x, y)[c], 0);
}

} // namespace
