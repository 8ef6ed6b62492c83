/*
 * Measures the Bayer tile demosaic on mosaics made from known scenes, in the four phases of the
 * pattern. MosaicOf samples a scene into a mosaic and Psnr compares the result with the same
 * scene, so no stored reference images are needed. Other tests compare two runs of the demosaic
 * with each other, sample for sample: wide against narrow vectors, and a reused work buffer
 * against a fresh one.
 */
#include "BayerTileDemosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BFImageBuffer.h"
#include "BuiltInTestPicture.h"
#include "DemosaicWorkBuffer.h"
#include "LSLCDFastFloat.h"
#include "NeverAbort.h"

namespace {

using Pattern = std::vector<std::vector<int>>;
using Scene = std::function<double(int x, int y, int c)>;

// Indexed as [row][column]. The four are one pattern shifted by a column, by a row, and by both.
Pattern const kPhases[] = {{{0, 1}, {1, 2}}, {{1, 0}, {2, 1}}, {{1, 2}, {0, 1}}, {{2, 1}, {1, 0}}};

// Masking with 1 picks the cell from the absolute position, so a tile's phase depends on where it
// lies in the image. Scenes must stay within 0 to 65535, as the cast does not clamp.
BFImageBuffer MosaicOf(IntRect const& image, Pattern const& pattern, Scene const& scene)
{
    BFImageBuffer m(PixelOrganization::SingleChannel(), image, 2);
    for (int y = image.top; y < image.bottom; ++y)
        for (int x = image.left; x < image.right; ++x)
            *TypedSample<uint16_t>(m, x, y, 0) =
                uint16_t(std::lround(scene(x, y, pattern[size_t(y & 1)][size_t(x & 1)])));
    return m;
}

// PSNR of out against scene over the pixels 8 or more from the edge.
double Psnr(BFImageBuffer const& out, Scene const& scene)
{
    // The area must be more than 16 pixels wide and high, or no sample is counted and the mean is
    // undefined. An image of 192 by 192 leaves 176 * 176 * 3 = 92928 samples.
    IntRect const& a = out.area;
    double error = 0;
    long count = 0;
    for (int y = a.top + 8; y < a.bottom - 8; ++y)
        for (int x = a.left + 8; x < a.right - 8; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double const d = *TypedSample<uint16_t>(out, x, y, c) - scene(x, y, c);
                error += d * d;
                ++count;
            }
    // A perfect match has zero error and gives infinity, which still passes a lower bound.
    return 10.0 * std::log10(65535.0 * 65535.0 / (error / double(count)));
}

// Grey rings whose frequency rises from the centre to about 0.35 cycles a
// pixel at the sides: where the mosaic's colour carriers alias.
double ZonePlate(int x, int y, int)
{
    double const dx = x - 96.0;
    double const dy = y - 96.0;
    // Values run from 10000 to 50000, so the rings are never clipped.
    return 30000.0 + 20000.0 * std::cos(M_PI * 0.35 * (dx * dx + dy * dy) / 96.0 / 2.0);
}

// Grey stripes three pixels apart, slanted, over a soft colour ramp.
double SlantedStripes(int x, int y, int c)
{
    // Goes from 0 to 1 and back every three pixels along a row, and shifts by 0.4 pixel from one
    // row to the next.
    double const stripe = 0.5 + 0.5 * std::cos(2.0 * M_PI * (x + 0.4 * y) / 3.0);
    // Red grows to the right and blue fades downwards. At x = 191 the red factor is 1.382, so the
    // brightest stripe reaches 44000 * 1.382 = 60808 and still fits 16 bits.
    double const tint[3] = {1.0 + 0.002 * x, 1.0, 1.0 - 0.002 * y};
    return (8000.0 + 36000.0 * stripe) * tint[c];
}

// Each with the PSNR the tile demosaic must reach; the luma-chroma step
// alone gives about 35.6 and 25.7 dB, its false colour over the rings and
// stripes.
struct Fixture
{
    const char* name;
    Scene scene;
    // In dB. 44.0 allows a root mean square error of about 414 levels, 26.8 about 2995.
    double floor;
};
Fixture const kFixtures[] = {{"zone plate", ZonePlate, 44.0}, {"slanted stripes", SlantedStripes, 26.8}};

}  // namespace

TEST(BayerTileDemosaic, FineRepeatingDetailComesBackWithoutFalseColour)
{
    IntRect const image(0, 0, 192, 192);
    NeverAbort never;
    for (Fixture const& f : kFixtures)
        for (Pattern const& pattern : kPhases)
        {
            BFImageBuffer mosaic = MosaicOf(image, pattern, f.scene);
            BFImageBuffer refined(PixelOrganization(), image, 2);
            ASSERT_TRUE(demosaicBayerTile(&mosaic, &refined, pattern, never));
            EXPECT_GE(Psnr(refined, f.scene), f.floor) << f.name << " phase " << pattern[0][0] << pattern[0][1];
        }
}

TEST(BayerTileDemosaic, KeepsEveryMosaicSampleAndBeatsItsFirstStepInEveryPhase)
{
    BuiltInTestPicture const picture = ConvertBuiltInPicture();
    // An empty picture means that the conversion gave nothing to test on, so the test is skipped
    // and not failed.
    if (picture.rgb.empty())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    IntRect const image(0, 0, picture.width, picture.height);
    Scene const scene = [&picture](int x, int y, int c) { return picture.at(x, y, c); };
    NeverAbort never;
    for (Pattern const& pattern : kPhases)
    {
        std::string const phase = std::to_string(pattern[0][0]) + std::to_string(pattern[0][1]);
        BFImageBuffer mosaic = MosaicOf(image, pattern, scene);
        BFImageBuffer refined(PixelOrganization(), image, 2);
        BFImageBuffer first(PixelOrganization(), image, 2);
        ASSERT_TRUE(demosaicBayerTile(&mosaic, &refined, pattern, never));
        // The first step alone, run on the same mosaic, is the result that the full demosaic has
        // to beat.
        ASSERT_TRUE(LSLCDFastFloat(&mosaic, &first, pattern, never));
        int changed = 0;
        for (int y = 0; y < image.bottom; ++y)
            for (int x = 0; x < image.right; ++x)
            {
                // The one colour the mosaic measured at this pixel; the other two are interpolated
                // and may differ. In phase 01 it is red at (0, 0) and green at (1, 0).
                int const c = pattern[size_t(y & 1)][size_t(x & 1)];
                changed += *TypedSample<uint16_t>(refined, x, y, c) != *TypedSample<uint16_t>(mosaic, x, y, 0);
            }
        EXPECT_EQ(changed, 0) << "phase " << phase;
        EXPECT_GT(Psnr(refined, scene), Psnr(first, scene)) << "phase " << phase;
    }
}

TEST(BayerTileDemosaic, WideAndNarrowVectorsGiveTheSamePixels)
{
    // Asked at run time, because without AVX2 the comparison would set one form against itself and
    // prove nothing.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2, so both run the SSE2 form";
    // Stripes with noise, so that neighbours straddle edges at every weight;
    // odd sizes and tile corners, so that vector runs start at both parities
    // and end in scalar tails.
    Scene const noisy = [](int x, int y, int c) {
        // A hash of position and channel in place of a random generator: the noise, 0 to 8999
        // levels, is the same on each run and in whatever order pixels are visited. Unsigned
        // overflow wraps by definition.
        unsigned const h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(c) * 83492791u;
        return std::min(65535.0, SlantedStripes(x, y, c) + double(h % 9000));
    };
    // 83 by 61 pixels, with the left edge on an odd column and the top on an even row.
    IntRect const image(3, 2, 3 + 83, 2 + 61);
    std::vector<IntRect> const tilings[] = {{image}, image.DivideIntoBlocks(23), image.DivideIntoBlocks(40)};
    NeverAbort never;
    for (Pattern const& pattern : kPhases)
    {
        BFImageBuffer mosaic = MosaicOf(image, pattern, noisy);
        for (std::vector<IntRect> const& tiles : tilings)
            for (IntRect const& tile : tiles)
            {
                BFImageBuffer wide(PixelOrganization(), tile, 2);
                BFImageBuffer narrow(PixelOrganization(), tile, 2);
                // The two calls differ in the vector width alone, and the samples must be equal
                // with no tolerance, so both forms have to round alike.
                ASSERT_TRUE(demosaicBayerTile(&mosaic, &wide, pattern, never, BayerVectorWidth::Widest));
                ASSERT_TRUE(demosaicBayerTile(&mosaic, &narrow, pattern, never, BayerVectorWidth::Sse2));
                for (int y = tile.top; y < tile.bottom; ++y)
                    for (int x = tile.left; x < tile.right; ++x)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(*TypedSample<uint16_t>(wide, x, y, c), *TypedSample<uint16_t>(narrow, x, y, c))
                                << "phase " << pattern[0][0] << pattern[0][1] << " at " << x << "," << y << " " << c;
            }
    }
}

TEST(BayerTileDemosaic, AReusedWorkBufferGivesTheTilesOfAFreshOne)
{
    // The noise keeps neighbouring tiles from looking alike, so leftovers of one tile would not
    // pass for another's values.
    Scene const noisy = [](int x, int y, int c) {
        unsigned const h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(c) * 83492791u;
        return std::min(65535.0, SlantedStripes(x, y, c) + double(h % 9000));
    };
    IntRect const image(0, 0, 97, 71);
    // Large, then smaller at odd places and on the edges, then large again:
    // every tile after the first runs on what the ones before left behind.
    IntRect const tiles[] = {image, IntRect(13, 7, 40, 33), IntRect(0, 50, 97, 71), IntRect(61, 0, 97, 29),
                             IntRect(5, 5, 92, 66)};
    NeverAbort never;
    for (Pattern const& pattern : kPhases)
    {
        BFImageBuffer mosaic = MosaicOf(image, pattern, noisy);
        // Made once for each phase, outside the tile loop, so that what one tile leaves is there
        // for the next.
        DemosaicWorkBuffer work;
        // Leftovers no tile may read: NaN in every part, more than any tile needs.
        size_t const room = size_t(4) << 20;
        // Each part gets 4 << 20 = 4194304 floats, 16 MiB. A NaN spreads through arithmetic, so a
        // value read before it is written is likely to show in the pixels, where a stale ordinary
        // number could go unnoticed.
        for (auto part : {DemosaicWorkBuffer::kPlanes, DemosaicWorkBuffer::kFirstStep, DemosaicWorkBuffer::kRows})
            std::fill_n(work.floats(part, room), room, std::numeric_limits<float>::quiet_NaN());
        for (IntRect const& tile : tiles)
        {
            BFImageBuffer reused(PixelOrganization(), tile, 2);
            BFImageBuffer fresh(PixelOrganization(), tile, 2);
            ASSERT_TRUE(
                demosaicBayerTile(&mosaic, &reused, pattern, never, BayerVectorWidth::Widest, &work));
            // Without a work buffer argument this call cannot see what earlier tiles left in work,
            // which makes it the reference.
            ASSERT_TRUE(demosaicBayerTile(&mosaic, &fresh, pattern, never, BayerVectorWidth::Widest));
            int differ = 0;
            for (int y = tile.top; y < tile.bottom; ++y)
                for (int x = tile.left; x < tile.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        differ += *TypedSample<uint16_t>(reused, x, y, c) != *TypedSample<uint16_t>(fresh, x, y, c);
            // Differences are counted first, so a failure gives one message for the tile and shows
            // how much of it is affected.
            EXPECT_EQ(differ, 0) << "phase " << pattern[0][0] << pattern[0][1] << " tile at " << tile.left << ","
                                 << tile.top;
        }
    }
}
