// The one reduction of held pixels, at 8 and 16 bits a sample, RGB, grey
// and alpha. The filter is the tent of the scaler's bilinear choice: for a
// reduction by two or more it reaches two source pixels from the output
// pixel's centre, so a 4-pixel line reduced to 2 weighs its pixels 3/8,
// 1/2, 1/8 (the tap beyond the edge mirrored onto the second pixel) and
// 1/8, 1/2, 3/8; reduced to 1, 1/8, 3/8, 3/8, 1/8; a 6-pixel line reduced
// to 3 gives the middle pixel 1/8, 3/8, 3/8, 1/8 of pixels 1 to 4.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BFImageBuffer.h"
#include "PixelReduction.h"

using namespace amplon;

namespace {

using Pattern = std::function<int(int channel, int x, int y)>;

BFImageBuffer Made(PixelOrganization const& organization, int depth, Vector2<int> const& size, Pattern const& value)
{
    BFImageBuffer pixels(organization, IntRect(0, 0, size.x, size.y), depth);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            for (int c = 0; c < organization.totalChannels; ++c)
            {
                void* at = pixels(Vector2<int>(x, y), c);
                if (depth == 1)
                    *static_cast<uint8_t*>(at) = uint8_t(value(c, x, y));
                else
                    *static_cast<uint16_t*>(at) = uint16_t(value(c, x, y));
            }
    return pixels;
}

std::vector<int> Samples(BFImageBuffer const& pixels)
{
    std::vector<int> all;
    for (int y = pixels.area.top; y < pixels.area.bottom; ++y)
        for (int x = pixels.area.left; x < pixels.area.right; ++x)
            for (int c = 0; c < pixels.organization.totalChannels; ++c)
            {
                void* at = pixels(Vector2<int>(x, y), c);
                all.push_back(pixels.bytesPerSample == 1 ? *static_cast<uint8_t*>(at) : *static_cast<uint16_t*>(at));
            }
    return all;
}

struct Case
{
    std::string name;
    PixelOrganization organization;
    int depth;
    Vector2<int> from, to;
    Pattern source;
    // Row by row, pixel by pixel, channel by channel.
    std::vector<int> expected;
};

PixelOrganization const kRgb(ColorModelRGB, 3, false);
PixelOrganization const kRgba(ColorModelRGB, 3, true);
PixelOrganization const kGrey(ColorModelGray, 1, false);
PixelOrganization const kGreyAlpha(ColorModelGray, 1, true);

} // namespace

TEST(PixelReduction, ReducesEveryDepthAndLayoutWithTheTent)
{
    auto const rgbRamps = [](int step, int flat) {
        return [step, flat](int c, int x, int y) { return c == 0 ? step * x : c == 1 ? step * y : flat; };
    };
    std::vector<Case> const cases = {
        // Red rises along x, green along y: 0, 40, 80, 120 reduce to 30, 90.
        {"8-bit RGB 4 x 4 to 2 x 2", kRgb, 1, {4, 4}, {2, 2}, rgbRamps(40, 200),
         {30, 30, 200, 90, 30, 200, /**/ 30, 90, 200, 90, 90, 200}},
        {"16-bit RGB 4 x 4 to 2 x 2", kRgb, 2, {4, 4}, {2, 2}, rgbRamps(4000, 30000),
         {3000, 3000, 30000, 9000, 3000, 30000, /**/ 3000, 9000, 30000, 9000, 9000, 30000}},
        // 30, 100, 170 along x.
        {"8-bit RGB 6 x 4 to 3 x 2", kRgb, 1, {6, 4}, {3, 2}, rgbRamps(40, 7),
         {30, 30, 7, 100, 30, 7, 170, 30, 7, /**/ 30, 90, 7, 100, 90, 7, 170, 90, 7}},
        // Grey 20 (x + y): 15 + 15 at the top left; alpha falls 120, 80,
        // 40, 0 along x: 90, 30.
        {"8-bit grey and alpha 4 x 4 to 2 x 2", kGreyAlpha, 1, {4, 4}, {2, 2},
         [](int c, int x, int y) { return c == 0 ? 20 * (x + y) : 120 - 40 * x; },
         {30, 90, 60, 30, /**/ 60, 90, 90, 30}},
        {"16-bit grey and alpha 4 x 4 to 2 x 2", kGreyAlpha, 2, {4, 4}, {2, 2},
         [](int c, int x, int) { return c == 0 ? 4000 * x : 32768; },
         {3000, 32768, 9000, 32768, /**/ 3000, 32768, 9000, 32768}},
        // 0, 2000, 4000, 6000 to 3000 on each axis.
        {"16-bit grey 4 x 4 to 1 x 1", kGrey, 2, {4, 4}, {1, 1}, [](int, int x, int y) { return 2000 * (x + y); },
         {6000}},
        {"8-bit RGB and alpha of its own size", kRgba, 1, {4, 4}, {4, 4},
         [](int c, int x, int y) { return c == 0 ? 40 * x : c == 1 ? 40 * y : c == 2 ? 9 : 120 - 40 * x; },
         {0, 0,   9, 120, 40, 0,   9, 80, 80, 0,   9, 40, 120, 0,   9, 0, /**/
          0, 40,  9, 120, 40, 40,  9, 80, 80, 40,  9, 40, 120, 40,  9, 0, /**/
          0, 80,  9, 120, 40, 80,  9, 80, 80, 80,  9, 40, 120, 80,  9, 0, /**/
          0, 120, 9, 120, 40, 120, 9, 80, 80, 120, 9, 40, 120, 120, 9, 0}},
    };
    for (Case const& c : cases)
        for (int tiles : {1, 4})
        {
            SCOPED_TRACE(c.name + ", " + std::to_string(tiles) + " tiles");
            BFImageBuffer const source = Made(c.organization, c.depth, c.from, c.source);
            std::shared_ptr<BFImageBuffer> const reduced =
                PixelReduction::Of(source, c.organization, c.to, tiles, "A test");
            ASSERT_TRUE(reduced);
            EXPECT_EQ(reduced->area, IntRect(0, 0, c.to.x, c.to.y));
            EXPECT_EQ(reduced->bytesPerSample, c.depth);
            EXPECT_EQ(Samples(*reduced), c.expected);
            std::shared_ptr<Image<unsigned char>> const eight =
                PixelReduction::EightBit(source, c.organization, c.to, tiles, "A test");
            if (c.depth == 1)
            {
                ASSERT_TRUE(eight);
                EXPECT_EQ(Samples(*eight), c.expected);
            }
            else
                EXPECT_FALSE(eight) << "8-bit pixels asked of 16-bit ones";
        }
}

TEST(PixelReduction, GivesNothingForNothingToReduceOrTooMuch)
{
    BFImageBuffer const empty(kRgb, IntRect(0, 0, 0, 0), 1);
    EXPECT_FALSE(PixelReduction::Of(empty, kRgb, Vector2<int>(2, 2), 1, "A test"));
    EXPECT_FALSE(PixelReduction::EightBit(empty, kRgb, Vector2<int>(2, 2), 1, "A test"));
    BFImageBuffer const pixels = Made(kRgb, 1, Vector2<int>(4, 4), [](int, int, int) { return 1; });
    EXPECT_FALSE(PixelReduction::Of(pixels, kRgb, Vector2<int>(0, 2), 1, "A test"));
    EXPECT_FALSE(PixelReduction::Of(pixels, kRgb, Vector2<int>(2, -1), 1, "A test"));
    // Too large to lay out: said in the log, never thrown at the pool's
    // caller (on a thread of the pool an escaping throw ends the program).
    Vector2<int> const huge(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    EXPECT_FALSE(PixelReduction::Of(pixels, kRgb, huge, 1, "A test"));
    EXPECT_FALSE(PixelReduction::EightBit(pixels, kRgb, huge, 1, "A test"));
    BFImageBuffer const deep = Made(kRgb, 2, Vector2<int>(4, 4), [](int, int, int) { return 1; });
    EXPECT_FALSE(PixelReduction::Of(deep, kRgb, huge, 1, "A test"));
    // Float samples are no host's held pixels.
    BFImageBuffer const floats(kRgb, IntRect(0, 0, 4, 4), 4);
    EXPECT_FALSE(PixelReduction::Of(floats, kRgb, Vector2<int>(2, 2), 1, "A test"));
}
