/*
 * Runs two demosaic functions, LSLCDFastFloat and LSLCDReference, on synthetic 16-bit mosaics and
 * checks the RGB tiles they write. Most tests go through a table of both functions, so they are
 * held to the same contract: true when a tile is done, false with the output untouched when
 * arguments are unusable, an exception on abort. Output tiles are prefilled with a marker that
 * shows what was written. Further tests require both to agree bit for bit and tiles done in
 * parallel to equal those done one after another.
 */
#include "LSLCDFastFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "AbortAtPoll.h"
#include "BFImageBuffer.h"
#include "DemosaicToneTables.h"
#include "LSLCDReference.h"
#include "NeverAbort.h"

namespace {

using Pattern = std::vector<std::vector<int>>;
using Demosaic = bool (*)(BFImageBuffer*, BFImageBuffer*, const Pattern&, AbortTester&);

// Colour codes are indexed [y % 2][x % 2] and equal the output channel: 0 red, 1 green, 2 blue.
// Rows therefore alternate red-green and green-blue.
Pattern const kRGGB{{0, 1}, {1, 2}};

BFImageBuffer Mosaic(IntRect const& area)
{
    return BFImageBuffer(PixelOrganization::SingleChannel(), area, 2);
}

// Fills a mosaic with noise over the full 16-bit range. The mt19937 sequence is fixed by the C++
// standard, so a seed gives the same mosaic everywhere.
BFImageBuffer RandomMosaic(IntRect const& area, unsigned seed)
{
    BFImageBuffer m = Mosaic(area);
    std::mt19937 rng(seed);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) = uint16_t(rng() & 0xffff);
    return m;
}

BFImageBuffer UniformMosaic(IntRect const& area, uint16_t v)
{
    BFImageBuffer m = Mosaic(area);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) = v;
    return m;
}

// A 16-bit RGB tile filled with a marker value, so untouched tiles show.
BFImageBuffer Tile(IntRect const& area, PixelOrganization const& org = PixelOrganization(), int bytes = 2)
{
    BFImageBuffer t(org, area, bytes);
    // Every byte is 0xAB, so an untouched 16-bit sample reads 0xABAB.
    std::memset(t.data, 0xAB, size_t(t.bufferSize));
    return t;
}

// Compares the first three channels over the area of a, so an RGB tile can be checked against an
// RGBA one. It stops at the first difference and describes it in `where`, which must not be null.
bool SameSamples(BFImageBuffer const& a, BFImageBuffer const& b, std::string* where)
{
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                if (*TypedSample<uint16_t>(a, x, y, c) != *TypedSample<uint16_t>(b, x, y, c))
                {
                    *where = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                             std::to_string(c) + ": " + std::to_string(*TypedSample<uint16_t>(a, x, y, c)) +
                             " vs " + std::to_string(*TypedSample<uint16_t>(b, x, y, c));
                    return false;
                }
    return true;
}

// Checks the whole buffer byte by byte, including any padding, so it suits buffers of any sample
// size or layout made by Tile().
bool Untouched(BFImageBuffer const& t)
{
    auto const* bytes = static_cast<const unsigned char*>(t.data);
    for (uint64_t i = 0; i < t.bufferSize; ++i)
        if (bytes[i] != 0xAB)
            return false;
    return true;
}

// Pairs a function with its name, so a failure message tells which of the two was running.
struct Entry
{
    const char* name;
    Demosaic run;
};
Entry const kEntries[] = {{"LSLCDFastFloat", &LSLCDFastFloat}, {"LSLCDReference", &LSLCDReference}};

TEST(LSLCDFastFloat, UniformMosaicGivesGreyThroughTheToneTables)
{
    auto const& tables = DemosaicToneTables::shared();
    IntRect const image(0, 0, 61, 47);
    NeverAbort never;
    // The tiles cover the first corner, an inner tile starting on an odd row, the last corner and
    // the whole image. A flat mosaic must give the same value wherever the tile lies.
    IntRect const tiles[] = {IntRect(0, 0, 20, 20), IntRect(20, 13, 41, 30), IntRect(41, 27, 61, 47), image};
    for (uint16_t v : {uint16_t(0), uint16_t(900), uint16_t(30000), uint16_t(65535)})
    {
        BFImageBuffer source = UniformMosaic(image, v);
        // Interpolating a flat mosaic changes nothing, which leaves only the trip through the tone
        // tables. That trip need not return v itself, so the expectation is taken from the same
        // tables.
        uint16_t const expected = tables.inverse[size_t(tables.forward[v])];
        for (auto const& e : kEntries)
            for (IntRect const& area : tiles)
            {
                BFImageBuffer out = Tile(area);
                ASSERT_TRUE(e.run(&source, &out, kRGGB, never)) << e.name;
                for (int y = area.top; y < area.bottom; ++y)
                    for (int x = area.left; x < area.right; ++x)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(*TypedSample<uint16_t>(out, x, y, c), expected)
                                << e.name << " v " << v << " at " << x << "," << y << " c " << c;
            }
    }
}

TEST(LSLCDFastFloat, FastAndReferenceAreBitIdentical)
{
    IntRect const image(0, 0, 203, 151);
    BFImageBuffer noise = RandomMosaic(image, 7);

    // A smooth colour scene with a sharp edge, mosaiced: exercises the
    // direction weights, which random noise keeps near one half.
    BFImageBuffer scene = Mosaic(image);
    for (int y = 0; y < image.bottom; ++y)
        for (int x = 0; x < image.right; ++x)
        {
            int const colour = kRGGB[size_t(y % 2)][size_t(x % 2)];
            // The edge is slanted: it lies after x = 90 in row 0 and after x = 100 in row 30. With
            // the wave of at most 3000 and up to 5000 for the colour, samples stay between 3000
            // and 48000, so the cast to 16 bits cannot wrap.
            double const base = (x > 90 + y / 3) ? 40000.0 : 6000.0;
            double const wave = 3000.0 * std::sin(x * 0.21 + colour) * std::cos(y * 0.17);
            *TypedSample<uint16_t>(scene, x, y, 0) = uint16_t(base + wave + colour * 2500.0);
        }

    // Tiles with even and odd origins, tiles at the image borders, narrow strips 13 wide or 11
    // high, and the full image. Border handling and pattern phase depend on the tile's position,
    // so both functions have to agree on each of them.
    IntRect const tiles[] = {
        IntRect(0, 0, 64, 64),     IntRect(64, 0, 128, 64),  IntRect(139, 87, 203, 151),
        IntRect(63, 45, 130, 101), IntRect(190, 0, 203, 30), IntRect(0, 140, 40, 151),
        image,
    };
    // The four phases of the Bayer pattern, and one with an unknown colour code, where the two
    // functions must agree as well.
    Pattern const patterns[] = {kRGGB, {{1, 0}, {2, 1}}, {{2, 1}, {1, 0}}, {{1, 2}, {0, 1}}, {{0, 1}, {1, 7}}};
    NeverAbort never;
    for (BFImageBuffer* source : {&noise, &scene})
        for (auto const& pattern : patterns)
            for (IntRect const& area : tiles)
            {
                BFImageBuffer fast = Tile(area);
                BFImageBuffer reference = Tile(area);
                ASSERT_TRUE(LSLCDFastFloat(source, &fast, pattern, never));
                ASSERT_TRUE(LSLCDReference(source, &reference, pattern, never));
                std::string where;
                // An EXPECT lets the remaining combinations run, so a failure shows which patterns
                // and tiles are affected.
                EXPECT_TRUE(SameSamples(fast, reference, &where)) << area << " " << where;
            }
}

TEST(LSLCDFastFloat, MosaicedColourImageComesBackCloseAwayFromEdges)
{
    IntRect const image(0, 0, 96, 80);
    // Each channel follows its own gentle ramp, so the true colour is known at every pixel,
    // including the two channels the mosaic drops. Red, for example, goes from 12000 at x = 0 to
    // 20550 at x = 95.
    auto colourAt = [](int x, int y, int c) {
        double const r = 12000.0 + 90.0 * x;
        double const g = 20000.0 + 60.0 * y;
        double const b = 8000.0 + 40.0 * (x + y);
        return c == 0 ? r : (c == 1 ? g : b);
    };
    BFImageBuffer source = Mosaic(image);
    for (int y = 0; y < image.bottom; ++y)
        for (int x = 0; x < image.right; ++x)
            *TypedSample<uint16_t>(source, x, y, 0) = uint16_t(colourAt(x, y, kRGGB[size_t(y % 2)][size_t(x % 2)]));

    BFImageBuffer out = Tile(image);
    NeverAbort never;
    ASSERT_TRUE(LSLCDFastFloat(&source, &out, kRGGB, never));
    double worst = 0.0;
    // The outer 8 pixels are left out, since interpolation there lacks neighbours on one side.
    for (int y = 8; y < image.bottom - 8; ++y)
        for (int x = 8; x < image.right - 8; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const want = colourAt(x, y, c);
                // The error is relative to the true value; the limit of 0.005 allows about 100
                // counts at 20000.
                worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(out, x, y, c) - want) / want);
            }
    EXPECT_LT(worst, 0.005);
}

TEST(LSLCDFastFloat, UnknownColourCodeGivesBlackPixels)
{
    IntRect const image(0, 0, 24, 24);
    BFImageBuffer source = UniformMosaic(image, 20000);
    Pattern const pattern{{0, 1}, {1, 7}};
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        BFImageBuffer out = Tile(image);
        ASSERT_TRUE(e.run(&source, &out, pattern, never)) << e.name;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                // The code 7 stands in the second row and second column of the pattern, so it
                // falls on pixels with odd x and odd y. Pixels with a known code must still get a
                // value.
                bool const unknown = (y % 2) == 1 && (x % 2) == 1;
                uint16_t const g = *TypedSample<uint16_t>(out, x, y, 1);
                if (unknown)
                    EXPECT_EQ(g, 0) << e.name << " " << x << "," << y;
                else
                    EXPECT_GT(g, 0) << e.name << " " << x << "," << y;
            }
    }
}

TEST(LSLCDFastFloat, WorkAreaOfTenPixelsIsRefusedElevenIsDone)
{
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        // One side of 10 is enough for a refusal, whichever side it is.
        for (auto const& size : {std::make_pair(10, 30), std::make_pair(30, 10)})
        {
            IntRect const image(0, 0, size.first, size.second);
            BFImageBuffer source = UniformMosaic(image, 1000);
            BFImageBuffer out = Tile(image);
            EXPECT_FALSE(e.run(&source, &out, kRGGB, never)) << e.name;
            EXPECT_TRUE(Untouched(out)) << e.name;
        }
        // The tile covers the whole image, so there is nothing around it to widen into and the
        // work area is just these 11 pixels. The 7 x 7 tile below is accepted only because the
        // surrounding image widens its work area.
        IntRect const image(0, 0, 11, 11);
        BFImageBuffer source = UniformMosaic(image, 1000);
        BFImageBuffer out = Tile(image);
        EXPECT_TRUE(e.run(&source, &out, kRGGB, never)) << e.name;
        // A 7 x 7 tile inside a larger image gets a work area of 11.
        BFImageBuffer big = UniformMosaic(IntRect(0, 0, 40, 40), 1000);
        BFImageBuffer inner = Tile(IntRect(10, 10, 17, 17));
        EXPECT_TRUE(e.run(&big, &inner, kRGGB, never)) << e.name;
    }
}

TEST(LSLCDFastFloat, UnusableArgumentsAreRefusedWithoutWriting)
{
    IntRect const image(0, 0, 32, 32);
    IntRect const area(0, 0, 16, 16);
    BFImageBuffer source = UniformMosaic(image, 1000);
    // The contents of the unsuitable sources are never set; they have to be refused by their
    // format alone.
    BFImageBuffer rgbSource(PixelOrganization(), image, 2);
    BFImageBuffer byteSource(PixelOrganization::SingleChannel(), image, 1);
    NeverAbort never;

    // Holds its own output tile, so a write caused by one case cannot be blamed on another. The
    // source is only pointed to and must outlive the case.
    struct Case
    {
        const char* what;
        BFImageBuffer* source;
        BFImageBuffer output;
        Pattern pattern;
    };
    std::vector<Case> cases;
    cases.push_back({"8-bit output", &source, Tile(area, PixelOrganization(), 1), kRGGB});
    cases.push_back({"float output", &source, Tile(area, PixelOrganization(), 4), kRGGB});
    cases.push_back({"two-channel output", &source, Tile(area, PixelOrganization(ColorModelGray, 1, true)), kRGGB});
    cases.push_back({"planar output", &source, Tile(area, PixelOrganization(ColorModelPlanar, 3, false)), kRGGB});
    cases.push_back({"RGB source", &rgbSource, Tile(area), kRGGB});
    cases.push_back({"8-bit source", &byteSource, Tile(area), kRGGB});
    // The tile ends at 40 while the source ends at 32; a partial overlap is refused as a whole,
    // not clipped.
    cases.push_back({"output outside source", &source, Tile(IntRect(20, 20, 40, 40)), kRGGB});
    cases.push_back({"X-Trans pattern", &source, Tile(area), Pattern(6, std::vector<int>(6, 1))});
    cases.push_back({"short pattern row", &source, Tile(area), {{0, 1}, {1}}});
    cases.push_back({"no pattern", &source, Tile(area), {}});
    for (auto& c : cases)
        for (auto const& e : kEntries)
        {
            EXPECT_FALSE(e.run(c.source, &c.output, c.pattern, never)) << e.name << ": " << c.what;
            // Both functions use the same tile in turn, which works because the first must leave
            // the marker in place.
            EXPECT_TRUE(Untouched(c.output)) << e.name << ": " << c.what;
        }

    BFImageBuffer out = Tile(area);
    for (auto const& e : kEntries)
    {
        EXPECT_FALSE(e.run(nullptr, &out, kRGGB, never)) << e.name;
        EXPECT_FALSE(e.run(&source, nullptr, kRGGB, never)) << e.name;
    }
    EXPECT_TRUE(Untouched(out));
}

TEST(LSLCDFastFloat, FourChannelOutputGetsColourFirstAndEverySampleMapped)
{
    IntRect const image(0, 0, 30, 30);
    BFImageBuffer source = RandomMosaic(image, 3);
    auto const& inverse = DemosaicToneTables::shared().inverse;
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        BFImageBuffer rgb = Tile(image);
        // No colour is ever computed for the fourth sample, so it still holds the marker 0xABAB
        // when the inverse map is applied to the finished pixels.
        BFImageBuffer rgba = Tile(image, PixelOrganization(ColorModelRGB, 3, true));
        ASSERT_TRUE(e.run(&source, &rgb, kRGGB, never)) << e.name;
        ASSERT_TRUE(e.run(&source, &rgba, kRGGB, never)) << e.name;
        std::string where;
        EXPECT_TRUE(SameSamples(rgb, rgba, &where)) << e.name << " " << where;
        // The fourth sample goes through the inverse map like the others.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(*TypedSample<uint16_t>(rgba, x, y, 3), inverse[0xABAB]) << e.name;
    }
}

// An abort has to leave the function as an exception and not as a false result, which callers
// would take for a refusal.
TEST(LSLCDFastFloat, AbortThrowsAtEveryPoll)
{
    IntRect const image(0, 0, 40, 40);
    BFImageBuffer source = RandomMosaic(image, 5);
    for (auto const& e : kEntries)
    {
        NeverAbort never;
        BFImageBuffer done = Tile(image);
        ASSERT_TRUE(e.run(&source, &done, kRGGB, never));

        // Count the polls of a full run, then abort at each of them.
        AbortAtPoll counter(1 << 30);
        BFImageBuffer out = Tile(image);
        ASSERT_TRUE(e.run(&source, &out, kRGGB, counter));
        int const polls = counter.polls;
        // The lower bound asks for at least one poll per image row plus 12, here 52, so that an
        // abort is noticed soon.
        EXPECT_GE(polls, 12 + image.Height()) << e.name;
        // Four positions are tried: the first poll, an early one and the last two. The bound on
        // the count above keeps them distinct and within the run.
        for (int at : {1, 5, polls - 1, polls})
        {
            // The tester counts its polls, so each run needs a new one.
            AbortAtPoll abort(at);
            BFImageBuffer partial = Tile(image);
            EXPECT_THROW(e.run(&source, &partial, kRGGB, abort), RenderAbortException) << e.name << " " << at;
        }
    }
}

TEST(LSLCDFastFloat, ConcurrentTilesGiveTheSequentialResult)
{
    IntRect const image(0, 0, 128, 96);
    BFImageBuffer source = RandomMosaic(image, 11);
    std::vector<IntRect> const tiles = image.DivideIntoBlocks(32);
    NeverAbort never;

    BFImageBuffer sequential = Tile(image);
    for (IntRect const& t : tiles)
    {
        // The view refers to the pixels of the full image, so each call writes its tile in place
        // and the tiles together fill the image.
        BFImageBuffer view(sequential, t);
        ASSERT_TRUE(LSLCDFastFloat(&source, &view, kRGGB, never));
    }

    BFImageBuffer parallel = Tile(image);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 4; ++worker)
        threads.emplace_back([&, worker] {
            // Each thread has its own tester, so the threads share only the source, which is read,
            // and the output, where their tiles do not overlap.
            NeverAbort mine;
            // The step must equal the number of threads: worker 1 takes tiles 1, 5, 9 and so on,
            // and each tile is done exactly once.
            for (size_t i = size_t(worker); i < tiles.size(); i += 4)
            {
                BFImageBuffer view(parallel, tiles[i]);
                // The result is not checked in the thread; a refused tile would keep its marker
                // and fail the comparison at the end.
                LSLCDFastFloat(&source, &view, kRGGB, mine);
            }
        });
    // All threads have to be joined before the image is compared, and a std::thread destroyed
    // while still joinable would end the program.
    for (auto& th : threads)
        th.join();
    std::string where;
    EXPECT_TRUE(SameSamples(sequential, parallel, &where)) << where;
}

}  // namespace
