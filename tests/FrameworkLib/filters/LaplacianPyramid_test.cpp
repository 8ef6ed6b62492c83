// The Laplacian pyramid on the processor: level counts and geometry, the
// psf, the state machine, copies and clamps, decimation and bicubic expansion
// against brute-force mirrored loops, and unfiltered round trips.
#include "LaplacianPyramid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Sizes are given per sample: 2 bytes for 16-bit codes, 4 for float. With alpha set, the image
// gets one sample per pixel more than channels, so a three-channel image has its alpha at index 3.
BFImageBufferPtr makeImage(IntRect area, int channels, int bytes, bool alpha = false)
{
    return std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, channels, alpha), area, bytes, false);
}

// Takes the image's own coordinates, which start at area.left and area.top rather than at 0. It
// views the sample as a float, so the image must hold 4-byte samples, and it hands out a writable
// reference even though the buffer is passed as const.
float& at(BFImageBuffer const& b, int x, int y, int c)
{
    return *TypedSample<float>(b, x, y, c);
}

// Fills every channel (alpha included) with values in [0, 1).
void fillRandom(BFImageBuffer const& b, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < b.organization.totalChannels; ++c)
                at(b, x, y, c) = u(rng);
}

// Reflects t about the ends without repeating the edge sample: with lo 0 and hi 4, -2 becomes 2
// and 5 becomes 3.
int mirrored(int t, int lo, int hi)
{
    if (t < lo)
        t = 2 * lo - t;
    if (t > hi)
        t = 2 * hi - t;
    // One reflection at each end is not enough for very short sides. With lo 0 and hi 1, -3 goes
    // to 3, then to -1, and the clamp makes it 0; a side of one sample ends at its only index.
    return t < lo ? lo : (t > hi ? hi : t);
}

// Reads both images at the same coordinates, so area must lie inside both. Passing 3 channels for
// an image with alpha leaves the alpha out of the comparison.
float maxDifference(BFImageBuffer const& a, BFImageBuffer const& b, IntRect area, int channels)
{
    float worst = 0.0f;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
                worst = std::max(worst, std::fabs(at(a, x, y, c) - at(b, x, y, c)));
    return worst;
}

bool roundTrip(LaplacianPyramid& p, BFImageBufferPtr in, BFImageBufferPtr out, IntRect area, int levels)
{
    // The count given before the images is kept, however small the levels get.
    p.filterOnDecompose = false;
    // The chain stops at the first step that returns false, so a false result does not tell which
    // step refused. The order matters: initialize needs the images, and reconstruct needs a
    // finished decompose.
    return p.setLevelCount(levels) && p.setImages(in, out, area) && p.initialize() && p.decompose() &&
           p.reconstruct();
}
} // namespace

TEST(LaplacianPyramid, LevelCountsAndGeometry)
{
    LaplacianPyramid p;
    // The expected counts are the base-2 logarithm of dimension / 64, rounded up and at least 1.
    // For 1000 that is log2(15.6) = 3.97, so 4; 128 gives exactly 1, and 129 just tips over to 2.
    std::pair<int, int> const dims[] = {{64, 1}, {128, 1}, {129, 2}, {256, 2}, {257, 3}, {1000, 4}, {6000, 7}};
    for (auto const& d : dims)
        EXPECT_EQ(p.levelsForDimension(d.first), d.second) << d.first;

    EXPECT_FALSE(p.setLevelCount(0));
    EXPECT_TRUE(p.setLevelCount(9)); // no output yet: taken as it is
    EXPECT_EQ(p.levelCount, 9);

    auto in = makeImage(IntRect(0, 0, 1000, 667), 3, 4);
    auto out = makeImage(IntRect(0, 0, 1000, 667), 3, 4);
    ASSERT_TRUE(p.setImages(in, out, IntRect()));
    // With the output known, the request is cut to what the size allows. Both sides give 4 here:
    // 667 / 64 is 10.4, whose logarithm 3.38 also rounds up to 4.
    ASSERT_TRUE(p.setLevelCount(10));
    EXPECT_EQ(p.levelCount, 4);
    ASSERT_TRUE(p.computeLevelAreas());
    // Each level halves the one below and rounds up, so the height runs 667, 334, 167, 84, and
    // each level's area starts at the origin.
    IntRect const expected[] = {{0, 0, 1000, 667}, {0, 0, 500, 334}, {0, 0, 250, 167}, {0, 0, 125, 84}};
    ASSERT_EQ(p.levelAreas.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(p.levelAreas[size_t(i)] == expected[i]) << i;
    p.updateMargin();
    EXPECT_EQ(p.margin(), 32);

    // A minimum of 10 is raised to 32, and the call also switches the level mode. The new minimum
    // feeds the count at once: 129 / 32 is just over 4, so 129 now gives 3 levels instead of 2.
    p.setMinimumDimension(10);
    EXPECT_EQ(p.levelMode, 1);
    EXPECT_EQ(p.minimumDimension, 32);
    EXPECT_EQ(p.levelsForDimension(129), 3);
}

TEST(LaplacianPyramid, PsfSizesSigmasAndTaps)
{
    LaplacianPyramid p;
    // Stored sizes are odd and lie between 3 and 7: 4 goes up to 5, 8 is cut to 7, and 2, 0 and -1
    // all become 3.
    std::pair<int, int> const sizes[] = {{4, 5}, {8, 7}, {2, 3}, {-1, 3}, {0, 3}, {5, 5}};
    for (auto const& s : sizes)
    {
        p.setPsfSize(s.first);
        EXPECT_EQ(p.psfSize, s.second) << s.first;
    }
    // A length of 9 is stored as 7, while 11 is kept below. A sigma of 0 turns into 0.5, but a
    // small nonzero one such as 0.1 is raised to 0.3.
    EXPECT_TRUE(p.setInterpolation(2, 9, 0.0f));
    EXPECT_EQ(p.lanczosFilterLength, 7);
    EXPECT_EQ(p.gaussianSigma, 0.5f);
    EXPECT_TRUE(p.setInterpolation(2, 11, 0.1f));
    EXPECT_EQ(p.lanczosFilterLength, 11);
    EXPECT_EQ(p.gaussianSigma, 0.3f);
    // A refused mode must leave the earlier settings whole: the sigma of 0.7 passed along with it
    // is not stored either.
    EXPECT_FALSE(p.setInterpolation(5, 5, 0.7f));
    EXPECT_EQ(p.interpolationMode, 2);
    EXPECT_EQ(p.gaussianSigma, 0.3f);

    // The taps follow exp(-d * d / (2 * sigma * sigma)), divided by their sum. At sigma 0.5 the
    // neighbour of the centre is exp(-2) = 0.1353 times the centre: 0.786571 * 0.1353 = 0.10645.
    struct Case
    {
        int size;
        float sigma;
        std::vector<double> taps;
    } const cases[] = {
        {5, 0.5f, {0.000263865, 0.106451, 0.786571, 0.106451, 0.000263865}},
        {3, 0.5f, {0.106507, 0.786986, 0.106507}},
        {7, 1.2f, {0.0146463, 0.0831209, 0.235559, 0.333347, 0.235559, 0.0831209, 0.0146463}},
    };
    for (Case const& c : cases)
    {
        LaplacianPyramid q;
        q.setInterpolation(1, c.size, c.sigma);
        q.makeGaussianPsf();
        auto const* psf = static_cast<float const*>(q.gaussianPsf->Values(0));
        // The tolerance is relative to each tap. An absolute one wide enough for the centre would
        // say little about the outer tap of 0.00026.
        for (size_t i = 0; i < c.taps.size(); ++i)
            EXPECT_NEAR(psf[i], c.taps[i], c.taps[i] * 2e-5) << c.size << " " << i;
    }
    p.loadBicubicTables();
    // The matrix holds products of the 1-d weights -0.0625, 0.5625, 0.5625, -0.0625: [0][0] is
    // 0.0625 squared, [1][2] is 0.5625 squared and [3][1] is -0.0625 * 0.5625. These are exact in
    // binary floating point, hence the exact comparison.
    EXPECT_EQ(p.bicubicMatrix[0][0], 0.00390625f);
    EXPECT_EQ(p.bicubicMatrix[1][2], 0.31640625f);
    EXPECT_EQ(p.bicubicMatrix[3][1], -0.03515625f);
    // The centre tap is 1, so the stored Lanczos tables are not normalised; the Lanczos decimation
    // test below divides by the sum of the taps in use.
    EXPECT_EQ(p.lanczosFilter7[3], 1.0f);
    EXPECT_EQ(p.lanczosFilter11[0], 0.024317218f);
}

TEST(LaplacianPyramid, StateMachine)
{
    LaplacianPyramid p;
    p.filterOnDecompose = false;
    auto in = makeImage(IntRect(0, 0, 40, 30), 3, 4);
    auto out = makeImage(IntRect(0, 0, 40, 30), 3, 4);
    fillRandom(*in, 1);
    // Nothing has been set up yet, so decompose has to refuse. The same holds for reconstruct
    // below, which is refused both before initialize and between initialize and decompose.
    EXPECT_FALSE(p.decompose());
    ASSERT_TRUE(p.setImages(in, out, IntRect()));
    ASSERT_TRUE(p.setLevelCount(3));
    EXPECT_FALSE(p.reconstruct());
    ASSERT_TRUE(p.initialize());
    EXPECT_EQ(p.state, 1);
    EXPECT_FALSE(p.reconstruct());
    ASSERT_TRUE(p.decompose());
    EXPECT_EQ(p.state, 3);
    // A second decompose in a row is refused: the levels now hold bands, and the pyramid has to be
    // reconstructed first.
    EXPECT_FALSE(p.decompose());
    ASSERT_TRUE(p.reconstruct());
    EXPECT_EQ(p.state, 5);
    // After a reconstruct the cycle may start again without another initialize.
    EXPECT_TRUE(p.decompose());
    EXPECT_TRUE(p.reconstruct());
    // Setting images, even the same ones, cancels the earlier initialize, so decompose is refused
    // until initialize has run again.
    ASSERT_TRUE(p.setImages(in, out, IntRect()));
    EXPECT_FALSE(p.decompose());
    EXPECT_TRUE(p.initialize());
    EXPECT_TRUE(p.decompose());
    // Both calls return false even on a pyramid that is set up and decomposed, so callers cannot
    // count on the masked form or on the upload here.
    EXPECT_FALSE(p.setImagesWithMask(*in, *in, *out, IntRect()));
    EXPECT_FALSE(p.uploadInputImage(in, out, 0));
}

TEST(LaplacianPyramid, RefusesWhatItCannotComputeAndStaysRefused)
{
    auto in = makeImage(IntRect(0, 0, 40, 30), 3, 4);
    // The input is float, so the output's sample size alone causes the refusal. State 0 and the
    // refused decompose then show that nothing half set up can be used.
    for (int bytes : {1, 2})
    {
        LaplacianPyramid p;
        auto out = makeImage(IntRect(0, 0, 40, 30), 3, bytes);
        EXPECT_FALSE(roundTrip(p, in, out, IntRect(), 3)) << bytes;
        EXPECT_EQ(p.state, 0);
        EXPECT_FALSE(p.decompose());
    }
    // A mode set past the setter.
    LaplacianPyramid p;
    // Writing the field directly gets round the check in setInterpolation, so a step of the round
    // trip itself has to notice the bad mode.
    p.interpolationMode = 5;
    auto out = makeImage(IntRect(0, 0, 40, 30), 3, 4);
    EXPECT_FALSE(roundTrip(p, in, out, IntRect(), 3));
    // An earlier good initialize does not survive a failed one.
    LaplacianPyramid q;
    q.filterOnDecompose = false;
    ASSERT_TRUE(q.setImages(in, out, IntRect()) && q.setLevelCount(3) && q.initialize());
    q.interpolationMode = -1;
    EXPECT_FALSE(q.initialize());
    EXPECT_FALSE(q.decompose());
}

TEST(LaplacianPyramid, UnfilteredRoundTripsGiveBackTheInput)
{
    // An empty area stands for the whole image. The sizes cover single pixels, odd sides and
    // images that do not start at the origin. In the 101 x 91 case with nine levels the width runs
    // 101, 51, 26, 13, 7, 4, 2, 1, 1, so the top levels are single pixels.
    struct Case
    {
        IntRect image, area;
        int levels;
    } const cases[] = {
        {{0, 0, 1, 1}, {}, 3},           {{0, 0, 2, 1}, {}, 3},          {{0, 0, 5, 3}, {}, 3},
        {{0, 0, 6, 6}, {}, 3},           {{0, 0, 7, 7}, {}, 3},          {{0, 0, 11, 11}, {}, 4},
        {{0, 0, 1000, 667}, {}, 4},      {{3, 5, 104, 96}, {}, 9},       {{0, 0, 120, 90}, {7, 3, 108, 80}, 9},
        {{0, 0, 300, 200}, {}, 1},
    };
    // Reconstruction adds back the same expansion that decomposition subtracted, so the input
    // returns up to float rounding whatever the filters are. A wrong filter could therefore pass
    // here; the decimation and expansion tests below check the weights themselves.
    for (int mode : {0, 1, 2})
        for (Case const& c : cases)
        {
            auto in = makeImage(c.image, 3, 4);
            auto out = makeImage(c.image, 3, 4);
            fillRandom(*in, 7);
            LaplacianPyramid p;
            ASSERT_TRUE(p.setInterpolation(mode, 0, 0.0f));
            ASSERT_TRUE(roundTrip(p, in, out, c.area, c.levels)) << c.image.right;
            IntRect const area = c.area.IsEmpty() ? c.image : c.area;
            EXPECT_LE(maxDifference(*in, *out, area, 3), 1e-5f)
                << "mode " << mode << ", " << c.image.right << " x " << c.image.bottom;
        }
}

TEST(LaplacianPyramid, SixteenBitInputAndAlphaAndFinish)
{
    IntRect const area(0, 0, 64, 48);
    auto in = makeImage(area, 3, 2, true);
    // Taking the value modulo 32769 keeps the codes within 0..32768, where 32768 stands for 1.0,
    // so no sample is clamped on the way to float.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            for (int c = 0; c < 4; ++c)
                *TypedSample<uint16_t>(*in, x, y, c) = uint16_t((x * 500 + y * 37 + c * 1000) % 32769);
    auto out = makeImage(area, 3, 2, true);
    LaplacianPyramid refused;
    EXPECT_FALSE(roundTrip(refused, in, out, IntRect(), 3));

    auto fout = makeImage(area, 3, 4, true);
    // The marker -1 lies outside the range of the scaled input, so a write to the output's alpha
    // would show at the end.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            at(*fout, x, y, 3) = -1.0f;
    LaplacianPyramid p;
    p.finishAfterReconstruct = true;
    ASSERT_TRUE(roundTrip(p, in, fout, IntRect(), 3));
    // The output holds the input scaled to 0..1; the finish wrote it back
    // truncated to 16 bits, so at most one code below.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The expected code is computed again from the formula because the finish has already
            // overwritten the input; the 1000 is the offset of channel 1.
            int const v = (x * 500 + y * 37 + 1000) % 32769;
            EXPECT_NEAR(at(*fout, x, y, 1), v / 32768.0f, 1e-5f);
            // A result a hair below v / 32768 scales to just under v, and truncation then gives v
            // - 1.
            int const back = *TypedSample<uint16_t>(*in, x, y, 1);
            EXPECT_TRUE(back == v || back == v - 1) << back << " " << v;
        }
    // Alpha comes from the input: 16-bit alpha cannot go into a float output
    // as it is, so the float output's alpha stays as the caller left it.
    EXPECT_EQ(at(*fout, 5, 5, 3), -1.0f);
}

TEST(LaplacianPyramid, FloatAlphaIsCopiedFromTheInput)
{
    IntRect const area(0, 0, 30, 20);
    auto in = makeImage(area, 3, 4, true);
    auto out = makeImage(area, 3, 4, true);
    fillRandom(*in, 3);
    // -7 is outside the [0, 1) of the random input, so an alpha that was never copied cannot pass
    // for a copied one.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            at(*out, x, y, 3) = -7.0f;
    LaplacianPyramid p;
    ASSERT_TRUE(roundTrip(p, in, out, IntRect(), 3));
    // The first and last pixels are compared exactly, because alpha is copied and does not go
    // through the pyramid arithmetic.
    EXPECT_EQ(at(*out, 29, 19, 3), at(*in, 29, 19, 3));
    EXPECT_EQ(at(*out, 0, 0, 3), at(*in, 0, 0, 3));
}

TEST(LaplacianPyramid, CopiesScaleClampAndCheckTheirImages)
{
    LaplacianPyramid p;
    IntRect const one(0, 0, 4, 1);
    auto s16 = makeImage(one, 1, 2);
    auto f = makeImage(one, 1, 4);
    // Codes are divided by 32768 and limited to 1: 16384 gives 0.5, while 65535 would be nearly 2
    // and becomes 1.
    uint16_t const codes[4] = {0, 16384, 32768, 65535};
    for (int x = 0; x < 4; ++x)
        *TypedSample<uint16_t>(*s16, x, 0, 0) = codes[x];
    ASSERT_TRUE(p.copy_an_image(s16, f));
    float const toFloat[4] = {0.0f, 0.5f, 1.0f, 1.0f};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(at(*f, x, 0, 0), toFloat[x]);

    auto wide = makeImage(IntRect(0, 0, 6, 1), 1, 4);
    // Going to 16 bits clamps first and then truncates: 0.99999 * 32768 is 32767.67 and becomes
    // 32767, 1.5 becomes 32768, -0.25 becomes 0, and NaN has to end as 0 too.
    float const values[6] = {1.0f, 0.5f, 0.99999f, -0.25f, 1.5f, std::nanf("")};
    for (int x = 0; x < 6; ++x)
        at(*wide, x, 0, 0) = values[x];
    auto d16 = makeImage(IntRect(0, 0, 6, 1), 1, 2);
    ASSERT_TRUE(p.copy_an_image(wide, d16));
    uint16_t const toShort[6] = {32768, 16384, 32767, 0, 32768, 0};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(*TypedSample<uint16_t>(*d16, x, 0, 0), toShort[x]) << x;

    // Pixel 1 must take the source's pixel 1, which is 0.5, and not its first sample. Pixel 3
    // reads -0.25 and gets 0, so the float to float copy clamps as well.
    auto ff = makeImage(IntRect(1, 0, 4, 1), 1, 4); // inside the source, at its own coordinates
    ASSERT_TRUE(p.copy_an_image(wide, ff));
    EXPECT_EQ(at(*ff, 1, 0, 0), 0.5f);
    EXPECT_EQ(at(*ff, 3, 0, 0), 0.0f);

    EXPECT_FALSE(p.copy_an_image(makeImage(one, 1, 1), f));           // 8-bit source
    EXPECT_FALSE(p.copy_an_image(f, makeImage(one, 1, 1)));           // 8-bit destination
    EXPECT_FALSE(p.copy_an_image(s16, makeImage(one, 1, 2)));         // 16 to 16
    EXPECT_FALSE(p.copy_an_image(f, makeImage(IntRect(0, 0, 5, 1), 1, 4))); // not covered
    EXPECT_FALSE(p.copy_an_image(f, makeImage(one, 3, 4)));           // too few channels
    // An empty destination is a success, not an error: there is nothing to copy.
    EXPECT_TRUE(p.copy_an_image(f, makeImage(IntRect(), 1, 4)));

    // The bounds check changes the image in place. Floats are limited to 0..1 and 16-bit codes to
    // 32768, so 40000 is cut while 16384 stays as it was.
    at(*f, 0, 0, 0) = -3.0f;
    at(*f, 1, 0, 0) = 7.0f;
    ASSERT_TRUE(p.do_bounds_check(f));
    EXPECT_EQ(at(*f, 0, 0, 0), 0.0f);
    EXPECT_EQ(at(*f, 1, 0, 0), 1.0f);
    *TypedSample<uint16_t>(*s16, 0, 0, 0) = 40000;
    ASSERT_TRUE(p.do_bounds_check(s16));
    EXPECT_EQ(*TypedSample<uint16_t>(*s16, 0, 0, 0), 32768);
    EXPECT_EQ(*TypedSample<uint16_t>(*s16, 1, 0, 0), 16384);
    EXPECT_FALSE(p.do_bounds_check(makeImage(one, 1, 1)));
}

TEST(LaplacianPyramid, DecimationMatchesAMirroredLoop)
{
    for (IntRect const area : {IntRect(0, 0, 5, 3), IntRect(2, 1, 19, 14), IntRect(0, 0, 1, 1), IntRect(0, 0, 2, 9)})
        for (int taps : {3, 5, 7})
        {
            LaplacianPyramid p;
            // The wide psf needs the larger sigma to be tested at all: at 0.5 its outer taps would
            // be about exp(-18), or 1.5e-8 of the centre, far below the tolerance.
            p.setInterpolation(1, taps, taps == 7 ? 1.2f : 0.5f);
            auto in = makeImage(area, 3, 4);
            auto out = makeImage(area, 3, 4);
            fillRandom(*in, 11);
            ASSERT_TRUE(p.setLevelCount(2) && p.setImages(in, out, IntRect()) && p.initialize());
            // Level 0 is filled by hand and a single step is run, because a full decompose would
            // go on to replace level 0 with its band.
            ASSERT_TRUE(p.copy_an_image(in, p.levels[0]));
            ASSERT_TRUE(p.decimate_level(0));
            BFImageBuffer const& l1 = *p.levels[1];
            int const w = area.right - area.left, h = area.bottom - area.top;
            // One scratch, made for level 0, is kept for the levels above.
            ASSERT_TRUE(p.decimationScratch);
            // The scratch is halved in width but keeps the full height, since rows are filtered
            // before columns: a 17 x 13 area needs 9 x 13.
            EXPECT_EQ(p.decimationScratch->area, IntRect(0, 0, (w + 1) / 2, h));
            ASSERT_EQ(l1.Width(), (w + 1) / 2);
            ASSERT_EQ(l1.Height(), (h + 1) / 2);
            auto const* psf = static_cast<float const*>(p.gaussianPsf->Values(0));
            int const e = taps / 2;
            float worst = 0.0f;
            for (int y = 0; y < l1.Height(); ++y)
                for (int x = 0; x < l1.Width(); ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        // The reference sums in double around fine sample 2x, 2y. Mirroring works
                        // on offsets from the area's corner, and the corner is added afterwards.
                        // With w = 5, x = 2 and 5 taps the columns are 2, 3, 4, 3, 2.
                        double sum = 0;
                        for (int r = 0; r < taps; ++r)
                        {
                            double row = 0;
                            for (int k = 0; k < taps; ++k)
                                row += psf[k] * at(*in, area.left + mirrored(2 * x - e + k, 0, w - 1),
                                                   area.top + mirrored(2 * y - e + r, 0, h - 1), c);
                            sum += psf[r] * row;
                        }
                        worst = std::max(worst, float(std::fabs(sum - at(l1, x, y, c))));
                    }
            EXPECT_LE(worst, 2e-6f) << w << " x " << h << ", " << taps << " taps";
        }
}

TEST(LaplacianPyramid, BicubicAndLanczosExpansionsMatchAMirroredLoop)
{
    // The weights apply to a fine sample halfway between two coarse ones. Each set sums to 1, for
    // example 2 * (9 - 50 + 225) / 368, so a constant is expanded to itself.
    struct Interpolator
    {
        int mode;
        std::vector<float> weights; // at offsets -before .. taps - before - 1
        int before;
    } const interpolators[] = {
        {1, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}, 1},
        {2, {9 / 368.0f, -50 / 368.0f, 225 / 368.0f, 225 / 368.0f, -50 / 368.0f, 9 / 368.0f}, 2},
    };
    for (Interpolator const& ip : interpolators)
        for (IntRect const fineArea : {IntRect(0, 0, 1, 1), IntRect(0, 0, 2, 1), IntRect(3, 1, 8, 8),
                                       IntRect(0, 0, 7, 7), IntRect(0, 0, 11, 11), IntRect(1, 2, 30, 23)})
        {
            int const w = fineArea.right - fineArea.left, h = fineArea.bottom - fineArea.top;
            int const cw = (w + 1) / 2, ch = (h + 1) / 2;
            auto coarse = makeImage(IntRect(0, 0, cw, ch), 3, 4);
            auto fine = makeImage(fineArea, 3, 4);
            fillRandom(*coarse, 5);
            fillRandom(*fine, 6);
            // The subtraction works in place on fine, so a copy is kept both for the expected
            // difference and for the check that adding restores it.
            auto original = makeImage(fineArea, 3, 4);
            original->CopyFrom(fineArea, *fine);
            LaplacianPyramid p;
            // No initialize is run here, so the tables are loaded and the mode is set by hand
            // before the expansion is called directly.
            p.loadBicubicTables();
            p.interpolationMode = ip.mode;
            bool const subtracted = ip.mode == 1 ? p.interpolate_and_subtract_bicubic(coarse, fine)
                                                 : p.interpolate_and_subtract_Lanczos(coarse, fine);
            ASSERT_TRUE(subtracted);
            int const taps = int(ip.weights.size());
            float worst = 0.0f;
            for (int y = fineArea.top; y < fineArea.bottom; ++y)
                for (int x = fineArea.left; x < fineArea.right; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        int const dx = x - fineArea.left, dy = y - fineArea.top, X = dx / 2, Y = dy / 2;
                        auto S = [&](int i, int j) {
                            return double(at(*coarse, mirrored(i, 0, cw - 1), mirrored(j, 0, ch - 1), c));
                        };
                        double v = 0;
                        for (int r = 0; r < taps; ++r)
                            for (int k = 0; k < taps; ++k)
                            {
                                // An even offset falls on coarse sample X, so only the tap at
                                // ip.before counts, with weight 1. An odd one uses all taps: dx =
                                // 5 in mode 1 gives X = 2 and reads coarse columns 1 to 4,
                                // mirrored at the edge.
                                double const wx = dx % 2 ? ip.weights[size_t(k)] : (k == ip.before);
                                double const wy = dy % 2 ? ip.weights[size_t(r)] : (r == ip.before);
                                v += wx * wy * S(X - ip.before + k, Y - ip.before + r);
                            }
                        worst = std::max(worst, float(std::fabs(at(*original, x, y, c) - v - at(*fine, x, y, c))));
                    }
            EXPECT_LE(worst, 2e-6f) << "mode " << ip.mode << ", " << w << " x " << h;
            bool const added = ip.mode == 1 ? p.interpolate_and_add_bicubic(coarse, fine)
                                            : p.interpolate_and_add_Lanczos(coarse, fine);
            ASSERT_TRUE(added);
            EXPECT_LE(maxDifference(*original, *fine, fineArea, 3), 1e-6f);
        }
}

TEST(LaplacianPyramid, LanczosDecimationUsesTheSparseFilterInsideAndTheFullOneAtTheBorders)
{
    for (int length : {7, 11})
        for (IntRect const area : {IntRect(0, 0, 100, 3), IntRect(0, 0, 101, 2), IntRect(0, 0, 5, 23), IntRect(0, 0, 1, 1)})
        {
            LaplacianPyramid p;
            ASSERT_TRUE(p.setInterpolation(2, length, 0.0f));
            auto in = makeImage(area, 1, 4);
            auto out = makeImage(area, 1, 4);
            fillRandom(*in, 21);
            ASSERT_TRUE(p.setLevelCount(2) && p.setImages(in, out, IntRect()) && p.initialize());
            ASSERT_TRUE(p.copy_an_image(in, p.levels[0]));
            ASSERT_TRUE(p.decimate_level(0));
            float const* table = length == 11 ? p.lanczosFilter11 : p.lanczosFilter7;
            int const half = length / 2;
            // The sparse filter keeps the centre and the odd offsets and leaves out the other even
            // ones.
            std::vector<int> sparse = length == 11 ? std::vector<int>{-5, -3, -1, 0, 1, 3, 5}
                                                   : std::vector<int>{-3, -1, 0, 1, 3};
            // The filter of output o along a side of n samples, as (index, weight).
            auto filterOf = [&](int o, int n) {
                std::vector<std::pair<int, double>> taps;
                int const u = 2 * o;
                // Inner outputs never reach past the side, so they need no mirroring. For length 7
                // and n = 100, u runs over the even values 4 to 94. The n % 2 term takes one more
                // off an odd side, so n = 101 gives the same range, and n = 5 has no inner outputs
                // at all.
                bool const inner = u >= half + 1 && u < n - half - 1 - n % 2;
                double sum = 0;
                if (inner)
                {
                    // Each form is divided by the sum of its own taps, so both keep a constant
                    // unchanged and no step appears where they meet.
                    for (int off : sparse)
                        sum += table[half + off];
                    for (int off : sparse)
                        taps.emplace_back(u + off, table[half + off] / sum);
                }
                else
                {
                    for (int k = 0; k < length; ++k)
                        sum += table[k];
                    for (int k = 0; k < length; ++k)
                        taps.emplace_back(mirrored(u - half + k, 0, n - 1), table[k] / sum);
                }
                return taps;
            };
            int const w = area.right, h = area.bottom;
            BFImageBuffer const& l1 = *p.levels[1];
            float worst = 0.0f;
            for (int y = 0; y < l1.Height(); ++y)
                for (int x = 0; x < l1.Width(); ++x)
                {
                    double v = 0;
                    // Rows and columns choose their form separately, so a pixel can use the sparse
                    // filter across and the full one down.
                    for (auto const& ty : filterOf(y, h))
                        for (auto const& tx : filterOf(x, w))
                            v += ty.second * tx.second * at(*in, tx.first, ty.first, 0);
                    worst = std::max(worst, float(std::fabs(v - at(l1, x, y, 0))));
                }
            EXPECT_LE(worst, 2e-6f) << length << " taps, " << w << " x " << h;
        }
}

TEST(LaplacianPyramid, ConstantsStayConstantAndThreadsDoNotMatter)
{
    IntRect const area(0, 0, 333, 251);
    auto in = makeImage(area, 3, 4);
    for (int y = 0; y < 251; ++y)
        for (int x = 0; x < 333; ++x)
            for (int c = 0; c < 3; ++c)
                at(*in, x, y, c) = 0.25f;
    LaplacianPyramid p;
    auto out = makeImage(area, 3, 4);
    ASSERT_TRUE(p.setLevelCount(3) && p.setImages(in, out, IntRect()) && p.initialize() && p.decompose());
    ASSERT_EQ(p.levels.size(), 3u);
    // The filter weights sum to 1, so the top level still holds 0.25, while the band below it is
    // the level minus an equal expansion, that is 0.
    EXPECT_NEAR(at(*p.levels[2], 40, 30, 1), 0.25f, 1e-6f);
    EXPECT_NEAR(at(*p.levels[0], 100, 100, 0), 0.0f, 1e-6f);
    BFImageBufferPtr expansion = p.interpolate(2);
    ASSERT_TRUE(expansion);
    EXPECT_NEAR(at(*expansion, 77, 55, 2), 0.25f, 1e-6f);

    // Random data replaces the constant because equal samples would hide a difference between
    // thread counts.
    fillRandom(*in, 9);
    BFImageBufferPtr results[2];
    for (int t = 0; t < 2; ++t)
    {
        LaplacianPyramid q;
        q.setThreadLimit(t == 0 ? 1 : 8);
        results[t] = makeImage(area, 3, 4);
        ASSERT_TRUE(q.setLevelCount(3) && q.setImages(in, results[t], IntRect()) && q.initialize() && q.decompose());
        results[t]->CopyFrom(area, *q.levels[0]); // the band of level 0
    }
    // The match must be exact: how the work is divided may not change a single rounding. The band
    // of level 0 depends on the first decimation and on its expansion, so both are covered.
    EXPECT_EQ(maxDifference(*results[0], *results[1], area, 3), 0.0f);
}

TEST(LaplacianPyramid, BilinearExpansionByItsFourRulesAndTheLastCoarseSampleAtEvenEdges)
{
    for (IntRect const fineArea : {IntRect(0, 0, 1, 1), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), IntRect(0, 0, 5, 3),
                                   IntRect(0, 0, 6, 6), IntRect(3, 1, 11, 9), IntRect(1, 2, 31, 24)})
    {
        int const w = fineArea.right - fineArea.left, h = fineArea.bottom - fineArea.top;
        int const cw = (w + 1) / 2, ch = (h + 1) / 2;
        auto coarse = makeImage(IntRect(0, 0, cw, ch), 3, 4);
        auto fine = makeImage(fineArea, 3, 4);
        fillRandom(*coarse, 15);
        fillRandom(*fine, 16);
        auto original = makeImage(fineArea, 3, 4);
        original->CopyFrom(fineArea, *fine);
        LaplacianPyramid p;
        ASSERT_TRUE(p.interpolate_and_subtract_bilinear(coarse, fine));
        float worst = 0.0f;
        for (int y = fineArea.top; y < fineArea.bottom; ++y)
            for (int x = fineArea.left; x < fineArea.right; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    int const dx = x - fineArea.left, dy = y - fineArea.top;
                    // Linear interpolation at half-sample positions, the
                    // last coarse sample standing in beyond the edge.
                    double const u = dx / 2.0, v = dy / 2.0;
                    int const x0 = int(u), y0 = int(v);
                    // In a side of 4 over 2 coarse samples, dx = 3 gives u = 1.5, x0 = 1 and x1 =
                    // 2, which is cut to 1. Both weights then fall on the last coarse sample. Odd
                    // sides end on a coarse sample and do not need this.
                    int const x1 = std::min(x0 + 1, cw - 1), y1 = std::min(y0 + 1, ch - 1);
                    double const fu = u - x0, fv = v - y0;
                    auto S = [&](int i, int j) { return double(at(*coarse, i, j, c)); };
                    double const e = (1 - fu) * (1 - fv) * S(x0, y0) + fu * (1 - fv) * S(x1, y0) +
                                     (1 - fu) * fv * S(x0, y1) + fu * fv * S(x1, y1);
                    worst = std::max(worst, float(std::fabs(at(*original, x, y, c) - e - at(*fine, x, y, c))));
                }
        EXPECT_LE(worst, 2e-6f) << w << " x " << h;
        ASSERT_TRUE(p.interpolate_and_add_bilinear(coarse, fine));
        EXPECT_LE(maxDifference(*original, *fine, fineArea, 3), 1e-6f);
    }

    // 4 x 4 over 2 x 2 into zeros: the values of the even-edge step.
    auto coarse = makeImage(IntRect(0, 0, 2, 2), 1, 4);
    float const s[2][2] = {{0.1f, 0.3f}, {0.5f, 0.9f}}; // s[row][column]
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            at(*coarse, i, j, 0) = s[j][i];
    auto shape = makeImage(IntRect(0, 0, 4, 4), 1, 4);
    LaplacianPyramid p;
    BFImageBufferPtr fine = shape;
    BFImageBufferPtr e = p.interpolate_bilinear_ref(coarse, fine);
    ASSERT_TRUE(e);
    // The image passed by reference and the returned one have to be the same object.
    EXPECT_EQ(fine, e);
    // Column 3 has no coarse column 2 to its right, so column 1 stands in: 0.3 in row 0, and (0.3
    // + 0.9) / 2 = 0.6 in row 1, between two coarse rows.
    EXPECT_EQ(at(*e, 3, 0, 0), s[0][1]);
    EXPECT_EQ(at(*e, 3, 1, 0), (s[0][1] + s[1][1]) * 0.5f);
    EXPECT_EQ(at(*e, 3, 2, 0), s[1][1]);
    EXPECT_EQ(at(*e, 0, 3, 0), s[1][0]);
    EXPECT_EQ(at(*e, 1, 3, 0), (s[1][0] + s[1][1]) * 0.5f);
    EXPECT_EQ(at(*e, 3, 3, 0), s[1][1]);
    // The sum is written in this order because the comparison is exact and float addition depends
    // on order; the value is about 0.45.
    EXPECT_EQ(at(*e, 1, 1, 0), (((s[0][0] + s[0][1]) + s[1][0]) + s[1][1]) * 0.25f);
    // A coarse level that is not half the finer one is refused.
    EXPECT_FALSE(p.interpolate_and_add_bilinear(coarse, makeImage(IntRect(0, 0, 6, 4), 1, 4)));
}

TEST(LaplacianPyramid, PrintParameters)
{
    LaplacianPyramid p;
    std::strcpy(p.algorithmName, "Laplacian Pyramid DMZ");
    auto in = makeImage(IntRect(0, 0, 1000, 667), 3, 2);
    auto out = makeImage(IntRect(0, 0, 1000, 667), 3, 4);
    ASSERT_TRUE(p.setImages(in, out, IntRect()) && p.setLevelCount(4) && p.initialize());
    char* buffer = nullptr;
    size_t size = 0;
    // The stream's buffer and size are dependable only after a flush or close, so the text is
    // taken after fclose. The buffer then belongs to the caller and has to be freed.
    FILE* stream = open_memstream(&buffer, &size);
    EXPECT_TRUE(p.printParameters(stream));
    std::fclose(stream);
    std::string const text(buffer, size);
    std::free(buffer);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the block, spaces included. No interpolation was set, so the lines show the
    // defaults.
    EXPECT_EQ(text.rfind("\nalgorithm:    Laplacian Pyramid DMZ\n\n"
                         "     4  pyramid levels\n"
                         "     0  mode:  set number of levels\n"
                         "    64  minimum base image dimension\n"
                         "        bicubic interpolation\n\n"
                         " 0.500  gaussian blur sigma\n"
                         "        psf[5]:   0.00026  0.10645  0.78657  0.10645  0.00026  \n"
                         "\nBicubic 1-d interpolator\n"
                         "-0.06250000    0.56250000    0.56250000    -0.06250000    \n",
                         0),
              0u);
    // The last number on each image line is the bytes per sample, 2 for the input and 4 for the
    // output.
    EXPECT_NE(text.find("input image:      1000 x 667 x 3     2\n"
                        "output image:     1000 x 667 x 3     4\n\n"
                        "[0]        1000 x 667 \n"
                        "[1]         500 x 334 \n"
                        "[2]         250 x 167 \n"
                        "[3]         125 x 84  \n"),
              std::string::npos);
}
