/*
 * Holds two Bayer demosaics, LSLCDFastFloat and LSLCDReference, to the same rules and to
 * bit-identical output. Helpers build a one-channel mosaic as input and an output tile filled with
 * a marker byte, so a test can tell written samples from untouched ones. Tests that apply to both
 * functions loop over kEntries; accuracy is measured against scenes whose true colours are known.
 * The remaining tests cover tiling, refused arguments, aborts and concurrent calls on one source.
 */
#include "LSLCDFastFloat.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "AbortAtPoll.h"
#include "BFImageBuffer.h"
#include "BuiltInTestPicture.h"
#include "DemosaicToneTables.h"
#include "LSLCDReference.h"
#include "NeverAbort.h"

namespace {

using Pattern = std::vector<std::vector<int>>;
using Demosaic = bool (*)(BFImageBuffer*, BFImageBuffer*, const Pattern&, AbortTester&);

Pattern const kRGGB{{0, 1}, {1, 2}};

// Gives a one-channel, 16-bit buffer; callers fill in the samples themselves.
BFImageBuffer Mosaic(IntRect const& area)
{
    return BFImageBuffer(PixelOrganization::SingleChannel(), area, 2);
}

// The standard fixes the output of mt19937 for a given seed, so a failure on this noise can be
// repeated. The low 16 bits cover the full range of a sample.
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
    // Filling by bytes works for every sample size; a 16-bit sample then reads as 0xABAB.
    std::memset(t.data, 0xAB, size_t(t.bufferSize));
    return t;
}

// Compares channels 0 to 2 over the area of a, which b must cover as well. A fourth channel is not
// looked at. It stops at the first difference, and where is written only in that case.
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

// Looks at the raw bytes of the whole buffer, so it works for any layout or sample size that Tile
// can make, including the 8-bit and planar outputs below.
bool Untouched(BFImageBuffer const& t)
{
    auto const* bytes = static_cast<const unsigned char*>(t.data);
    for (uint64_t i = 0; i < t.bufferSize; ++i)
        if (bytes[i] != 0xAB)
            return false;
    return true;
}

struct Entry
{
    const char* name;
    Demosaic run;
};
// Both functions share one signature, so a test can run the same checks on each and name the one
// that failed.
Entry const kEntries[] = {{"LSLCDFastFloat", &LSLCDFastFloat}, {"LSLCDReference", &LSLCDReference}};

TEST(LSLCDFastFloat, UniformMosaicGivesGreyOfTheSameLevel)
{
    IntRect const image(0, 0, 61, 47);
    NeverAbort never;
    // The tiles take two opposite corners, a part from the middle that starts at an odd row, and
    // the whole image, so borders and pattern phase both vary.
    IntRect const tiles[] = {IntRect(0, 0, 20, 20), IntRect(20, 13, 41, 30), IntRect(41, 27, 61, 47), image};
    // The levels 0 and 65535 are the ends of the range, where any undershoot or overshoot in the
    // arithmetic would show as a changed or wrapped value.
    for (uint16_t v : {uint16_t(0), uint16_t(900), uint16_t(30000), uint16_t(65535)})
    {
        BFImageBuffer source = UniformMosaic(image, v);
        uint16_t const expected = v;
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
    // Both dimensions are odd, so the last row and column end in the middle of a pattern cell.
    IntRect const image(0, 0, 203, 151);
    BFImageBuffer noise = RandomMosaic(image, 7);

    // A smooth colour scene with a sharp edge, mosaiced: exercises the
    // direction weights, which random noise keeps near one half.
    BFImageBuffer scene = Mosaic(image);
    for (int y = 0; y < image.bottom; ++y)
        for (int x = 0; x < image.right; ++x)
        {
            int const colour = kRGGB[size_t(y % 2)][size_t(x % 2)];
            // The edge moves one column to the right every three rows, so it is neither purely
            // vertical nor in a fixed phase with the pattern.
            double const base = (x > 90 + y / 3) ? 40000.0 : 6000.0;
            // The sum stays between 3000 (6000 - 3000) and 48000 (40000 + 3000 + 5000), so the
            // conversion to 16 bits cannot wrap.
            double const wave = 3000.0 * std::sin(x * 0.21 + colour) * std::cos(y * 0.17);
            *TypedSample<uint16_t>(scene, x, y, 0) = uint16_t(base + wave + colour * 2500.0);
        }

    // One tile starts at (63, 45), odd in both directions, one is only 13 columns wide and one
    // only 11 rows high.
    IntRect const tiles[] = {
        IntRect(0, 0, 64, 64),     IntRect(64, 0, 128, 64),  IntRect(139, 87, 203, 151),
        IntRect(63, 45, 130, 101), IntRect(190, 0, 203, 30), IntRect(0, 140, 40, 151),
        image,
    };
    // The scene was mosaiced with kRGGB but is read through the other phases too. That is fine
    // here, since only agreement between the two functions is tested, not true colours. The last
    // pattern holds the unknown code 7, which both must treat alike.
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
                // EXPECT, not ASSERT, so one failing tile does not hide the results of the others.
                EXPECT_TRUE(SameSamples(fast, reference, &where)) << area << " " << where;
            }
}

TEST(LSLCDFastFloat, MosaicedColourImageComesBackCloseAwayFromEdges)
{
    IntRect const image(0, 0, 96, 80);
    // Each channel is a plane with its own slope, so the true colour is known at every pixel,
    // including those where the mosaic holds another channel.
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
    // Eight pixels are left out on each side, because interpolation near the border lacks
    // neighbours.
    for (int y = 8; y < image.bottom - 8; ++y)
        for (int x = 8; x < image.right - 8; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const want = colourAt(x, y, c);
                worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(out, x, y, c) - want) / want);
            }
    // The limit is relative: for the lowest blue measured, 8640 at (8, 8), half a percent is about
    // 43 codes.
    EXPECT_LT(worst, 0.005);
}

using Picture = BuiltInTestPicture;

// Keeps one channel of each pixel, chosen by the pattern. The code is used directly as an index
// into the interleaved RGB data, so the pattern may hold only 0, 1 and 2.
BFImageBuffer MosaicOf(Picture const& picture, Pattern const& pattern)
{
    BFImageBuffer mosaic = Mosaic(IntRect(0, 0, picture.width, picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            size_t const c = size_t(pattern[size_t(y % 2)][size_t(x % 2)]);
            *TypedSample<uint16_t>(mosaic, x, y, 0) =
                uint16_t(picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3 + c]);
        }
    return mosaic;
}

// The per-channel squared error of a demosaic against the scene it came from,
// and that of plain bilinear interpolation (the mean of the same-colour cells
// of the 3 x 3 neighbourhood), over the pixels at least 6 from the edge.
struct ChannelErrors
{
    // These are plain sums, not means. They can be compared because both are taken over the same
    // pixels.
    double method[3] = {0, 0, 0};
    double bilinear[3] = {0, 0, 0};
};

// The index into rgb uses x and y as they are, with the mosaic's width as the row length, so the
// mosaic must start at (0, 0) and have the size of the picture.
ChannelErrors CompareWithBilinear(std::vector<double> const& rgb, BFImageBuffer const& mosaic,
                                  BFImageBuffer const& out, Pattern const& pattern)
{
    ChannelErrors e;
    IntRect const& a = mosaic.area;
    for (int y = a.top + 6; y < a.bottom - 6; ++y)
        for (int x = a.left + 6; x < a.right - 6; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const want = rgb[(size_t(y) * size_t(a.Width()) + size_t(x)) * 3 + size_t(c)];
                double const got = *TypedSample<uint16_t>(out, x, y, c);
                double sum = 0;
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (pattern[size_t((y + dy) % 2)][size_t((x + dx) % 2)] == c)
                        {
                            // The centre cell counts too. At a red cell of kRGGB the red mean is
                            // that single sample, blue is the mean of the four corners, and green
                            // that of the four sides. At a green cell the green mean covers five
                            // samples, the centre and the corners. The pattern must hold all three
                            // codes, or count would stay 0 and the division below would fail.
                            sum += *TypedSample<uint16_t>(mosaic, x + dx, y + dy, 0);
                            ++count;
                        }
                e.method[c] += (got - want) * (got - want);
                e.bilinear[c] += (sum / count - want) * (sum / count - want);
            }
    return e;
}

TEST(LSLCDFastFloat, EveryChannelBeatsBilinearInEveryPhase)
{
    Picture const picture = ConvertBuiltInPicture();
    // The picture comes from an external program, so an empty one skips the test instead of
    // failing it.
    if (picture.rgb.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    // These are the four places red can take in the 2 x 2 cell. Their first rows, 01, 10, 12 and
    // 21, all differ, which is why the failure message prints only that row.
    Pattern const phases[] = {kRGGB, {{1, 0}, {2, 1}}, {{1, 2}, {0, 1}}, {{2, 1}, {1, 0}}};
    NeverAbort never;
    for (Pattern const& pattern : phases)
    {
        BFImageBuffer mosaic = MosaicOf(picture, pattern);
        for (auto const& e : kEntries)
        {
            BFImageBuffer out = Tile(mosaic.area);
            ASSERT_TRUE(e.run(&mosaic, &out, pattern, never)) << e.name;
            ChannelErrors const errors = CompareWithBilinear(picture.rgb, mosaic, out, pattern);
            // Each channel must win on its own, so a good green cannot make up for a poor red or
            // blue.
            for (int c = 0; c < 3; ++c)
                EXPECT_LT(errors.method[c], errors.bilinear[c])
                    << e.name << " channel " << c << " phase " << pattern[0][0] << pattern[0][1];
        }
    }
}

TEST(LSLCDFastFloat, TilesEqualTheWholeImage)
{
    Picture const picture = ConvertBuiltInPicture();
    if (picture.rgb.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    int const width = picture.width;
    int const height = picture.height;
    BFImageBuffer mosaic = MosaicOf(picture, kRGGB);
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        BFImageBuffer whole = Tile(mosaic.area);
        ASSERT_TRUE(e.run(&mosaic, &whole, kRGGB, never)) << e.name;
        BFImageBuffer tiled = Tile(mosaic.area);
        // The steps of 37 and 45 are odd, so tile corners fall on every phase of the pattern: left
        // edges at 0, 45 and 90 are even, odd and even.
        for (int top = 0; top < height; top += 37)
            for (int left = 0; left < width; left += 45)
            {
                // The view writes into tiled, so the tiles build up one image there. The minimum
                // trims the last row and column of tiles to the picture, and those strips must
                // still be large enough to be accepted.
                BFImageBuffer view(tiled, IntRect(left, top, std::min(width, left + 45), std::min(height, top + 37)));
                ASSERT_TRUE(e.run(&mosaic, &view, kRGGB, never)) << e.name;
            }
        std::string where;
        EXPECT_TRUE(SameSamples(whole, tiled, &where)) << e.name << " " << where;
    }
}

TEST(LSLCDFastFloat, UnknownColourCodeGivesBlackPixels)
{
    IntRect const image(0, 0, 24, 24);
    BFImageBuffer source = UniformMosaic(image, 20000);
    // Code 7 stands where x and y are both odd, in place of blue.
    Pattern const pattern{{0, 1}, {1, 7}};
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        BFImageBuffer out = Tile(image);
        ASSERT_TRUE(e.run(&source, &out, pattern, never)) << e.name;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
            {
                bool const unknown = (y % 2) == 1 && (x % 2) == 1;
                // Only green is read. It must be 0 at the cells with the unknown code and above 0
                // everywhere else, so the black pixels must not spread to their neighbours.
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
        // Only one side is too short each time, so width and height are each shown to be checked.
        for (auto const& size : {std::make_pair(10, 30), std::make_pair(30, 10)})
        {
            // The tile is the whole image, so no margin can be added and the work area is exactly
            // the image.
            IntRect const image(0, 0, size.first, size.second);
            BFImageBuffer source = UniformMosaic(image, 1000);
            BFImageBuffer out = Tile(image);
            EXPECT_FALSE(e.run(&source, &out, kRGGB, never)) << e.name;
            EXPECT_TRUE(Untouched(out)) << e.name;
        }
        IntRect const image(0, 0, 11, 11);
        BFImageBuffer source = UniformMosaic(image, 1000);
        BFImageBuffer out = Tile(image);
        EXPECT_TRUE(e.run(&source, &out, kRGGB, never)) << e.name;
        // A 7 x 7 tile inside a larger image gets a work area of 11.
        BFImageBuffer big = UniformMosaic(IntRect(0, 0, 40, 40), 1000);
        // The margin of 2 on each side gives 7 + 2 + 2 = 11, the smallest size accepted. The limit
        // therefore applies to the work area and not to the tile itself.
        BFImageBuffer inner = Tile(IntRect(10, 10, 17, 17));
        EXPECT_TRUE(e.run(&big, &inner, kRGGB, never)) << e.name;
    }
}

TEST(LSLCDFastFloat, UnusableArgumentsAreRefusedWithoutWriting)
{
    IntRect const image(0, 0, 32, 32);
    IntRect const area(0, 0, 16, 16);
    BFImageBuffer source = UniformMosaic(image, 1000);
    // Neither of these two sources is filled, since a refused call must not depend on their
    // contents.
    BFImageBuffer rgbSource(PixelOrganization(), image, 2);
    BFImageBuffer byteSource(PixelOrganization::SingleChannel(), image, 1);
    NeverAbort never;

    // Each case owns its marked output but only points to its source, so the sources must outlive
    // the list.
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
    // Gray with an extra channel makes two samples for each pixel, too few for RGB.
    cases.push_back({"two-channel output", &source, Tile(area, PixelOrganization(ColorModelGray, 1, true)), kRGGB});
    cases.push_back({"planar output", &source, Tile(area, PixelOrganization(ColorModelPlanar, 3, false)), kRGGB});
    cases.push_back({"RGB source", &rgbSource, Tile(area), kRGGB});
    cases.push_back({"8-bit source", &byteSource, Tile(area), kRGGB});
    // The tile reaches to 40 while the source ends at 32, so part of it has no samples behind it.
    cases.push_back({"output outside source", &source, Tile(IntRect(20, 20, 40, 40)), kRGGB});
    cases.push_back({"X-Trans pattern", &source, Tile(area), Pattern(6, std::vector<int>(6, 1))});
    // The pattern has two rows, but the second holds one code, so checking the number of rows
    // alone would not be enough.
    cases.push_back({"short pattern row", &source, Tile(area), {{0, 1}, {1}}});
    cases.push_back({"no pattern", &source, Tile(area), {}});
    // Both functions get the same output in turn. A write by the first would therefore also show
    // up as a failure of the second.
    for (auto& c : cases)
        for (auto const& e : kEntries)
        {
            EXPECT_FALSE(e.run(c.source, &c.output, c.pattern, never)) << e.name << ": " << c.what;
            EXPECT_TRUE(Untouched(c.output)) << e.name << ": " << c.what;
        }

    BFImageBuffer out = Tile(area);
    for (auto const& e : kEntries)
    {
        // A null source or a null output must be answered with false, not read through.
        EXPECT_FALSE(e.run(nullptr, &out, kRGGB, never)) << e.name;
        EXPECT_FALSE(e.run(&source, nullptr, kRGGB, never)) << e.name;
    }
    EXPECT_TRUE(Untouched(out));
}

TEST(LSLCDFastFloat, FourChannelOutputGetsColourFirstAndEverySampleMapped)
{
    IntRect const image(0, 0, 30, 30);
    BFImageBuffer source = RandomMosaic(image, 3);
    NeverAbort never;
    for (auto const& e : kEntries)
    {
        BFImageBuffer rgb = Tile(image);
        BFImageBuffer rgba = Tile(image, PixelOrganization(ColorModelRGB, 3, true));
        ASSERT_TRUE(e.run(&source, &rgb, kRGGB, never)) << e.name;
        ASSERT_TRUE(e.run(&source, &rgba, kRGGB, never)) << e.name;
        std::string where;
        // This covers the three colours only; the loop below looks at the fourth sample.
        EXPECT_TRUE(SameSamples(rgb, rgba, &where)) << e.name << " " << where;
        // The fourth sample is mapped like the others, onto itself.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(*TypedSample<uint16_t>(rgba, x, y, 3), 0xABAB) << e.name;
    }
}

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
        // The counter's limit is far above the number of polls in a run this small, so it counts
        // without aborting.
        ASSERT_TRUE(e.run(&source, &out, kRGGB, counter));
        int const polls = counter.polls;
        // For this image that means at least 12 + 40 = 52 polls, so long stretches without a poll
        // would fail the test.
        EXPECT_GE(polls, 12 + image.Height()) << e.name;
        // Takes the first poll, an early one and the last two. This relies on each run with the
        // same input polling equally often; otherwise the last number might never be reached.
        for (int at : {1, 5, polls - 1, polls})
        {
            AbortAtPoll abort(at);
            BFImageBuffer partial = Tile(image);
            // The exception must reach the caller; returning false would not do, since that is the
            // answer for refused arguments.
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

    // The expected image is made tile by tile as well, so the two results differ only in the use
    // of threads.
    BFImageBuffer sequential = Tile(image);
    for (IntRect const& t : tiles)
    {
        BFImageBuffer view(sequential, t);
        ASSERT_TRUE(LSLCDFastFloat(&source, &view, kRGGB, never));
    }

    BFImageBuffer parallel = Tile(image);
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 4; ++worker)
        threads.emplace_back([&, worker] {
            NeverAbort mine;
            // Worker 1 takes tiles 1, 5, 9 and so on, so no tile is done twice and no two threads
            // write the same samples. The source is shared by all of them.
            for (size_t i = size_t(worker); i < tiles.size(); i += 4)
            {
                BFImageBuffer view(parallel, tiles[i]);
                // The result is not checked here. A refused tile would keep its marker bytes and
                // then differ from the sequential image.
                LSLCDFastFloat(&source, &view, kRGGB, mine);
            }
        });
    // The comparison may start only after every worker has finished writing.
    for (auto& th : threads)
        th.join();
    std::string where;
    EXPECT_TRUE(SameSamples(sequential, parallel, &where)) << where;
}

}  // namespace
