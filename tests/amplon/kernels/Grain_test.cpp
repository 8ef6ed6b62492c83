/*
 * Covers film grain from its settings down to the noise beneath it, along with the grey plane
 * conversion and the shared random source. Grain is checked for strength, equal channels,
 * saturation and a pattern tied to image coordinates and seed, which is what lets separately
 * rendered strips join. The noise fields are checked for repeatability and continuity. The faster
 * row-wise paths for noise and grey values must match their one-at-a-time counterparts exactly,
 * since either may produce a given pixel.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AddFilmGrain.h"
#include "FBMFieldFast.h"
#include "GrayValue.h"
#include "GreyPlaneFromImage.h"
#include "KernelRandom.h"
#include "SyntheticImages.h"

using namespace amplon;
using namespace amplon::test;

TEST(FilmGrain, AmplitudeAndCellSize)
{
    struct Amp { double divisor; float amplitude; };
    // The amplitude is a tenth of the amount times full scale, 0.15 * 0.1 * 32768 = 491.52,
    // divided by the divisor. A divisor below 1 does not strengthen the grain: 0.5 gives the same
    // as 1.
    for (Amp a : {Amp{1.0, 491.52f}, Amp{4.0, 122.88f}, Amp{0.5, 491.52f}})
        EXPECT_NEAR(GrainAmplitude<unsigned short>(0.15f, a.divisor), a.amplitude, 1e-3) << a.divisor;
    EXPECT_NEAR(GrainAmplitude<unsigned char>(0.15f, 1.0), 3.825f, 1e-5);
    struct Cell { float resolution, cell; };
    // The cell size is held at 1.5 up to 100 and at 3.0 from 300. The value at 240 lies on the
    // straight line between them: 1.5 + 140 * 0.0075 = 2.55.
    for (Cell c : {Cell{72, 1.5f}, Cell{100, 1.5f}, Cell{240, 2.55f}, Cell{300, 3.0f}, Cell{600, 3.0f}})
        EXPECT_FLOAT_EQ(GrainCellSize(c.resolution), c.cell) << c.resolution;
}

TEST(FilmGrain, SameValueOnEveryColourChannelWithinTheAmplitudeAndAlphaUntouched)
{
    NoAbort abort;
    NoProgress progress;
    // Alpha gets a value unlike the colour, so grain added to the fourth channel would show.
    auto image = MakeImage<unsigned short>(Rgba(), IntRect(0, 0, 32, 32), [](int, int, int c) { return c == 3 ? 12345 : 16384; });
    AddFilmGrain(image, 7, progress, abort, 240.0f, 0.15f, 1.0);
    bool changed = false;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            unsigned short const* p = image.PixelAt(x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            // The amplitude for these settings is 491.52, hence a bound of 492 once rounded to
            // whole samples.
            ASSERT_LE(std::abs(p[0] - 16384), 492);
            ASSERT_EQ(p[3], 12345);
            changed = changed || p[0] != 16384;
        }
    // Without this the test would also pass if no grain were added at all.
    EXPECT_TRUE(changed);
}

TEST(FilmGrain, FullScaleAndBlackSaturate)
{
    NoAbort abort;
    NoProgress progress;
    for (int level : {0, 32768})
    {
        auto image = MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 24, 24), [&](int, int, int) { return level; });
        AddFilmGrain(image, 3, progress, abort, 240.0f, 1.0f, 1.0);
        // One upper bound covers both ends. At black, a negative sum stored unclamped in an
        // unsigned short would wrap to a value near 65535, which is above 32768 just like an
        // overflow at white.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_LE(image.PixelAt(x, y)[0], 32768);
    }
}

TEST(FilmGrain, StripsContinueOnePattern)
{
    NoAbort abort;
    NoProgress progress;
    auto whole = MakeImage<unsigned short>(Rgb(), IntRect(0, 0, 40, 40), [](int, int, int) { return 20000; });
    AddFilmGrain(whole, 11, progress, abort, 300.0f, 0.5f, 1.0);
    for (IntRect strip : {IntRect(0, 0, 40, 13), IntRect(0, 13, 40, 40)})
    {
        // The strip keeps its place in the whole image's coordinates and uses the same seed. Grain
        // counted from the strip's own top would break the match in the second strip, which starts
        // at row 13.
        auto part = MakeImage<unsigned short>(Rgb(), strip, [](int, int, int) { return 20000; });
        AddFilmGrain(part, 11, progress, abort, 300.0f, 0.5f, 1.0);
        for (int y = strip.top; y < strip.bottom; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(part.PixelAt(x, y)[0], whole.PixelAt(x, y)[0]) << x << ", " << y;
    }
}

TEST(NoiseField, SeedsTablesAndRanges)
{
    Vector2<float> const cell(2.0f, 2.0f);
    NoiseField<float> const a(5, cell, 100.0f), b(5, cell, 100.0f), c(6, cell, 100.0f);
    // Seed 2147483646, which is 2^31 - 2, must give the same field as seed 0.
    NoiseField<float> const zero(0, cell, 100.0f), wrapped(2147483646, cell, 100.0f);
    bool differs = false;
    for (int i = -20; i < 60; ++i)
    {
        // The uneven steps land at many different fractions of a cell, and the negative indices
        // take in coordinates below zero.
        Vector2<float> const p(i * 0.73f, i * 1.37f - 11.0f);
        EXPECT_EQ(a.Value(p), b.Value(p));
        EXPECT_EQ(zero.Value(p), wrapped.Value(p));
        differs = differs || a.Value(p) != c.Value(p);
        EXPECT_LE(std::fabs(a.ClampedValue(p)), 100.0f);
        // At a lattice point only half the base value remains.
        EXPECT_LE(std::fabs(a.Noise(Vector2<float>(float(i), float(3 - i)))), 60.0f + 1e-3f);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Value(Vector2<int>(3, 4)), a.Value(Vector2<float>(3.0f, 4.0f)));
    // Continuous across a cell edge.
    EXPECT_NEAR(a.Noise(Vector2<float>(0.9999f, 0.3f)), a.Noise(Vector2<float>(1.0f, 0.3f)), 0.1f);
    // The same continuity for the fast variant, this time across an edge in y.
    EXPECT_NEAR(a.FastNoise(Vector2<float>(2.3f, 0.9999f)), a.FastNoise(Vector2<float>(2.3f, 1.0f)), 0.1f);
}

TEST(GreyPlaneFromImage, PremultipliedColourIsDividedOut)
{
    NoAbort abort;
    Image<unsigned short> image(Rgba(true), IntRect(0, 0, 3, 1));
    // At half alpha 8000 becomes 16000, and 30000 would become 60000 but stops at full scale. With
    // alpha 0 there is nothing to divide by.
    unsigned short const px[12] = {8000, 8000, 8000, 16384, 8000, 8000, 8000, 0, 30000, 30000, 30000, 16384};
    std::copy_n(px, 12, image.PixelAt(0, 0));
    SingleChannelImage<unsigned short> grey(image.area);
    GreyPlaneFromImage(image, grey, abort);
    EXPECT_EQ(*grey.SampleAt(0, 0), 16000);
    EXPECT_EQ(*grey.SampleAt(1, 0), 8000);   // alpha 0: the plain grey value
    EXPECT_EQ(*grey.SampleAt(2, 0), 32768);  // limited
}

// Packed RGB rows take their grey values many pixels at a time: the same as
// the pixel-by-pixel grey value, on rows of every length round a vector's
// width, and the weights' known values at the primaries and full scale.
template <typename T>
void ExpectRowsOfGreyValues(int full)
{
    NoAbort abort;
    for (int width : {1, 5, 16, 17, 33, 250})
    {
        // The area starts at x = -2, so rows are also read from a left edge away from zero. The
        // width doubles as the seed, which makes a failure repeatable.
        auto const image = RandomImage<T>(Rgb(), IntRect(-2, 3, width - 2, 5), full, unsigned(width));
        SingleChannelImage<T> grey(image.area);
        GreyPlaneFromImage(image, grey, abort);
        for (int y = image.area.top; y < image.area.bottom; ++y)
            for (int x = image.area.left; x < image.area.right; ++x)
                ASSERT_EQ(*grey.SampleAt(x, y), GrayValue(image.organization, image.PixelAt(x, y))) << x << "," << y;
    }
    Image<T> primaries(Rgb(), IntRect(0, 0, 4, 1));
    T const px[12] = {T(full), 0, 0, 0, T(full), 0, 0, 0, T(full), T(full), T(full), T(full)};
    std::copy_n(px, 12, primaries.PixelAt(0, 0));
    SingleChannelImage<T> grey(primaries.area);
    GreyPlaneFromImage(primaries, grey, abort);
    // The weights 9798, 19234 and 3736 add up to 32768, so white keeps its full value. Adding
    // 16384 before the shift by 15 rounds to nearest: at 8 bits red gives 76, green 150 and blue
    // 29.
    EXPECT_EQ(*grey.SampleAt(0, 0), (9798u * unsigned(full) + 16384u) >> 15);
    EXPECT_EQ(*grey.SampleAt(1, 0), (19234u * unsigned(full) + 16384u) >> 15);
    EXPECT_EQ(*grey.SampleAt(2, 0), (3736u * unsigned(full) + 16384u) >> 15);
    EXPECT_EQ(*grey.SampleAt(3, 0), full);
}

TEST(GreyPlaneFromImage, PackedRgbRowsGiveThePixelByPixelGreyValues)
{
    ExpectRowsOfGreyValues<unsigned char>(255);
    ExpectRowsOfGreyValues<unsigned short>(32768);
}

TEST(KernelRandom, MadeOnFirstUseOnce)
{
    // Comparing addresses rather than values shows that both calls return the same object, not
    // equal copies.
    EXPECT_EQ(&KernelRandom(), &KernelRandom());
}

TEST(FBMFieldFast, RowEvaluationGivesThePointValues)
{
    // Eight pixels at a time (where the processor can) and one at a time.
    for (bool wide : {true, false})
    {
        // The cell and amplitude are those the grain settings give at resolution 240 for an amount
        // of 0.15 at 16 bits.
        FBMFieldFast const field(36, Vector2<float>(2.55f, 2.55f), 491.52f);
        for (int y : {-7, 0, 13, 1999})
        {
            // Fifty values are six groups of eight and two left over, so both the grouped part and
            // the remainder are compared. Element n belongs to column n - 20.
            std::vector<float> row(50);
            field.OctaveSumRow(y, -20, 50, row.data(), wide);
            for (int n = 0; n < 50; ++n)
                ASSERT_EQ(row[size_t(n)], field.OctaveSum(float(n - 20), float(y))) << n - 20 << ", " << y << wide;
        }
        // Cells of two pixels (even columns fall on lattice columns exactly),
        // far out, where the finer octaves wrap round the lattice columns, and
        // rows that are not a whole number of eight pixels.
        FBMFieldFast const fine(7, Vector2<float>(2.0f, 2.0f), 3.825f);
        for (int x0 : {-4100, 5993, 24571})
            for (int count : {1, 9, 63})
            {
                std::vector<float> row(static_cast<size_t>(count));
                fine.OctaveSumRow(3001, x0, count, row.data(), wide);
                for (int n = 0; n < count; ++n)
                    ASSERT_EQ(row[size_t(n)], fine.OctaveSum(float(x0 + n), 3001.0f)) << x0 + n << wide;
            }
        // The cells of the lowest and highest output resolutions, over a row
        // as wide as a large output's, negative rows included.
        for (float cell : {1.5f, 3.0f})
        {
            FBMFieldFast const wideRow(32, Vector2<float>(cell, cell), 3.825f);
            for (int y : {-1, 4097})
            {
                std::vector<float> row(6011);
                wideRow.OctaveSumRow(y, -3, 6011, row.data(), wide);
                // Equality is exact over the whole row, so a column position that drifted through
                // accumulated rounding would show towards the far end.
                for (int n = 0; n < 6011; ++n)
                    ASSERT_EQ(row[size_t(n)], wideRow.OctaveSum(float(n - 3), float(y))) << n - 3 << ", " << y << wide;
            }
        }
    }
}
