/*
 * Checks the X-Trans demosaic against mosaics computed from known colour functions, so that the
 * right answer is known at each pixel. The helpers sample such a function through a 6 by 6
 * pattern, and fill output tiles with a marker byte that shows whether a refused or aborted call
 * wrote anything. The tests cover flat and smooth images, whole and in tiles, then unusable
 * arguments, aborts, and tiles made on several threads from one shared source.
 */
#include "AHDXTransFastFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "RenderAbortException.h"
#include "XTransTestImages.h"

using namespace xtranstest;

namespace {

using Colour = std::function<double(int x, int y, int c)>;

// A mosaic over area sampling colour through pattern (anchored at the origin).
BFImageBuffer mosaic(const IntRect& area, const Pattern& pattern, const Colour& colour)
{
    // One channel of two bytes, to match the uint16_t access below. The colour function must stay
    // within 0 to 65535, since the cast does not clamp.
    BFImageBuffer m(PixelOrganization::SingleChannel(), area, 2);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // Coordinates must not be negative here, as the remainder would be negative too and
            // turn into a huge index. Code 3 is sampled as green, the same as code 1.
            int c = pattern[size_t(y % 6)][size_t(x % 6)];
            *TypedSample<uint16_t>(m, x, y, 0) = uint16_t(std::lround(colour(x, y, c == 3 ? 1 : c)));
        }
    return m;
}

// Each byte becomes 0xAB, so an unwritten 16-bit sample reads 0xABAB, 43947, and a sample the
// demosaic skipped fails the value checks.
BFImageBuffer markedTile(const IntRect& area, PixelOrganization const& org = PixelOrganization(), int bytes = 2)
{
    BFImageBuffer t(org, area, bytes);
    std::memset(t.data, 0xAB, size_t(t.bufferSize));
    return t;
}

// Looks at the whole buffer byte by byte, so it works for any sample size and layout.
bool untouched(const BFImageBuffer& t)
{
    const auto* bytes = static_cast<const unsigned char*>(t.data);
    for (uint64_t i = 0; i < t.bufferSize; ++i)
        if (bytes[i] != 0xAB)
            return false;
    return true;
}

// Red spans 9000 to 27000, green 19000 to 33000 and blue 6000 to 18000, so nothing clips, and an
// exchange of channels shows as a large error.
double smoothColour(int x, int y, int c)
{
    switch (c)
    {
    case 0:
        return 18000 + 9000 * std::sin(x / 11.0) * std::cos(y / 13.0);
    case 1:
        return 26000 + 7000 * std::cos((x + y) / 17.0);
    default:
        return 12000 + 6000 * std::sin((x - 2 * y) / 19.0);
    }
}

}  // namespace

TEST(AHDXTransFastFloat, FlatMosaicStaysFlatAtItsLevel)
{
    const IntRect image(0, 0, 70, 52);
    // A corner, an inner tile, the opposite corner and the whole image. The inner one starts at
    // column 31 and row 17, which are 1 and 5 modulo 6, so the pattern has to be followed from the
    // image's origin and not from the tile's.
    const IntRect tiles[] = {IntRect(0, 0, 30, 30), IntRect(31, 17, 60, 40), IntRect(40, 30, 70, 52), image};
    NeverAbort never;
    // 0 and 65535 are the ends of the range, where an overshoot would wrap or clip.
    for (int v : {0, 700, 20000, 65535})
    {
        BFImageBuffer source = mosaic(image, standardLayout(), [v](int, int, int) { return v; });
        const uint16_t expected = uint16_t(v);
        for (const IntRect& area : tiles)
        {
            BFImageBuffer out = markedTile(area);
            ASSERT_TRUE(AHDXTransFastFloat(&source, &out, standardLayout(), never));
            for (int y = area.top; y < area.bottom; ++y)
                for (int x = area.left; x < area.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, c), expected) << x << "," << y << "," << c;
        }
    }
}

// Away from the image's edges the colours come back closely; every tile of
// an image split four ways is as good as the whole.
TEST(AHDXTransFastFloat, SmoothColourImageComesBackClose)
{
    const IntRect image(0, 0, 96, 80);
    BFImageBuffer source = mosaic(image, standardLayout(), smoothColour);
    NeverAbort never;
    const IntRect tiles[] = {IntRect(0, 0, 48, 40), IntRect(48, 0, 96, 40), IntRect(0, 40, 48, 80),
                             IntRect(48, 40, 96, 80)};
    for (const IntRect& area : tiles)
    {
        BFImageBuffer out = markedTile(area);
        ASSERT_TRUE(AHDXTransFastFloat(&source, &out, standardLayout(), never));
        double worst = 0;
        double sum = 0;
        int count = 0;
        // The margin of 8 is taken from the image and not from the tile, so pixels along the inner
        // seams count. The first tile covers x 8 to 47 and y 8 to 39, which gives 40 * 32 * 3 =
        // 3840 samples.
        for (int y = std::max(area.top, 8); y < std::min(area.bottom, 72); ++y)
            for (int x = std::max(area.left, 8); x < std::min(area.right, 88); ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const double e = std::fabs(*TypedSample<uint16_t>(out, x, y, c) - smoothColour(x, y, c));
                    worst = std::max(worst, e);
                    sum += e;
                    ++count;
                }
        // The maximum catches a single bad pixel, which the mean would hide; the mean catches a
        // small error spread over the tile.
        EXPECT_LT(worst, 900) << "tile at " << area.left << "," << area.top;
        EXPECT_LT(sum / count, 150) << "tile at " << area.left << "," << area.top;
    }
}

TEST(AHDXTransFastFloat, RefusesUnusableArgumentsWithoutWriting)
{
    const IntRect image(0, 0, 40, 40);
    BFImageBuffer source = mosaic(image, standardLayout(), [](int x, int, int) { return 1000 + x; });
    BFImageBuffer rgbSource(PixelOrganization(), image, 2);
    BFImageBuffer byteSource(PixelOrganization::SingleChannel(), image, 1);
    const IntRect area(10, 10, 30, 30);
    NeverAbort never;

    // One row of seven entries among rows of six.
    Pattern ragged = standardLayout();
    ragged[2].push_back(1);
    Pattern badCode = standardLayout();
    badCode[3][3] = 4;
    const Pattern bayer{{0, 1}, {1, 2}};
    // The right size and valid codes, but the cells repeat every two pixels, so only a look at the
    // arrangement can refuse it.
    const Pattern bayerAsSix{{0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 1, 2}, {0, 1, 0, 1, 0, 1},
                             {1, 2, 1, 2, 1, 2}, {0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 1, 2}};
    for (const Pattern* p : std::vector<const Pattern*>{&bayer, &ragged, &badCode, &bayerAsSix})
    {
        BFImageBuffer out = markedTile(area);
        EXPECT_FALSE(AHDXTransFastFloat(&source, &out, *p, never));
        EXPECT_TRUE(untouched(out));
    }

    struct OutputCase
    {
        const char* name;
        BFImageBuffer out;
    };
    // Each output departs from a usable one in a single way. The last reaches 45 while the source
    // ends at 40.
    OutputCase outputs[] = {
        {"8-bit", markedTile(area, PixelOrganization(), 1)},
        {"float", markedTile(area, PixelOrganization(), 4)},
        {"one sample", markedTile(area, PixelOrganization::SingleChannel(), 2)},
        {"planar", markedTile(area, PixelOrganization(ColorModelPlanar, 3, false), 2)},
        {"outside source", markedTile(IntRect(30, 30, 45, 45))},
    };
    for (OutputCase& o : outputs)
    {
        EXPECT_FALSE(AHDXTransFastFloat(&source, &o.out, standardLayout(), never)) << o.name;
        EXPECT_TRUE(untouched(o.out)) << o.name;
    }

    // The first two have the source's area and differ in channels or sample size, so the format
    // alone has to rule them out.
    for (BFImageBuffer* wrongSource : {&rgbSource, &byteSource, static_cast<BFImageBuffer*>(nullptr)})
    {
        BFImageBuffer out = markedTile(area);
        EXPECT_FALSE(AHDXTransFastFloat(wrongSource, &out, standardLayout(), never));
        EXPECT_TRUE(untouched(out));
    }
    // With no tile to inspect, only the return value can be checked.
    EXPECT_FALSE(AHDXTransFastFloat(&source, nullptr, standardLayout(), never));
}

TEST(AHDXTransFastFloat, AbortThrowsAndAnAbortedTileIsNotWritten)
{
    const IntRect image(0, 0, 40, 40);
    BFImageBuffer source = mosaic(image, standardLayout(), smoothColour);
    // For each of these values the exception has to leave the call before the first write to the
    // tile, so the result may be stored only once those polls are past.
    for (int at : {1, 3, 6})
    {
        AbortAtPoll abort(at);
        BFImageBuffer out = markedTile(IntRect(5, 5, 35, 35));
        EXPECT_THROW(AHDXTransFastFloat(&source, &out, standardLayout(), abort), RenderAbortException) << at;
        EXPECT_TRUE(untouched(out)) << at;
    }
}

TEST(AHDXTransFastFloat, ConcurrentTilesMatchSequentialOnes)
{
    const IntRect image(0, 0, 120, 90);
    BFImageBuffer source = mosaic(image, standardLayout(), smoothColour);
    const std::vector<IntRect> tiles = image.DivideIntoBlocks(45);
    std::vector<BFImageBuffer> sequential;
    std::vector<BFImageBuffer> concurrent;
    NeverAbort never;
    for (const IntRect& t : tiles)
    {
        // Both copies start with the same marker bytes, so the memcmp below also agrees on bytes
        // that the demosaic leaves alone.
        sequential.push_back(markedTile(t));
        concurrent.push_back(markedTile(t));
        ASSERT_TRUE(AHDXTransFastFloat(&source, &sequential.back(), standardLayout(), never));
    }
    std::vector<std::thread> threads;
    // char and not bool: vector<bool> packs its elements into shared words, and threads setting
    // neighbouring flags would race.
    std::vector<char> ok(tiles.size(), 0);
    // The index is captured by value because the loop changes it while threads run. Each thread
    // writes only its own tile and flag, and the vectors are not resized until the threads are
    // joined.
    for (size_t i = 0; i < tiles.size(); ++i)
        threads.emplace_back([&, i] {
            NeverAbort own;
            ok[i] = AHDXTransFastFloat(&source, &concurrent[i], standardLayout(), own);
        });
    // The flags and tiles may be read only after these joins.
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        ASSERT_TRUE(ok[i]);
        EXPECT_EQ(std::memcmp(sequential[i].data, concurrent[i].data, size_t(sequential[i].bufferSize)), 0) << i;
    }
}
