// The pyramid whose levels the bilateral filter smooths, against the same
// pyramid with a brute-force bilateral as its level filter; its switch, its
// initialisation result, 16-bit input and the noise-variance form.
#include "ElectronicNoiseModel.h"
#include "FilterTestImages.h"
#include "LaplacianBilateralFilter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace filtertest;

namespace
{

// Used by both the reference and the configured filter; the comparison holds only while the two
// share it.
constexpr float kThreshold = 0.06f;

// A 5 x 5 disc (radius 2) Gaussian of sigma 1 times exp(-(s - centre)^2 / V),
// V = 2 threshold^2, every exponential evaluated directly, mirrored borders.
class BruteForcePyramid : public LaplacianPyramid
{
public:
    // The pyramid calls this once for each level, with filterSource and filterDestination set to
    // that level's buffers. It evaluates every weight directly, so it can stand as the reference
    // for the filter under test.
    bool filter() override
    {
        BFImageBuffer const& in = *filterSource;
        BFImageBuffer& out = *filterDestination;
        IntRect const a = out.area;
        // With a threshold of 0.06, V is 0.0072. A difference of 0.04 keeps a weight of
        // exp(-0.0016 / 0.0072), about 0.8, while a step of 0.45 gives exp(-28) and is practically
        // ignored.
        float const V = 2.0f * kThreshold * kThreshold;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
                for (int c = 0; c < out.organization.colorChannels; ++c)
                {
                    double const centre = sampleAt(in, x, y, c);
                    double sw = 0.0, sv = 0.0;
                    for (int j = -2; j <= 2; ++j)
                        for (int i = -2; i <= 2; ++i)
                        {
                            // Keeps 13 of the 25 positions: (2, 0) has a squared distance of 4 and
                            // stays, (2, 1) has 5 and is dropped.
                            if (i * i + j * j > 4)
                                continue;
                            // The upper bound is the last valid coordinate, hence right - 1 for an
                            // exclusive right edge.
                            int const xx = mirroredCoordinate(x + i, a.left, a.right - 1);
                            int const yy = mirroredCoordinate(y + j, a.top, a.bottom - 1);
                            double const s = sampleAt(in, xx, yy, c);
                            double const w = std::exp(-(i * i + j * j) / 2.0) * std::exp(-(s - centre) * (s - centre) / V);
                            sw += w;
                            sv += w * s;
                        }
                    // The centre position has a weight of exactly 1, so sw is at least 1 and the
                    // division needs no check.
                    setSample(out, x, y, c, float(sv / sw));
                }
        // Lets a test confirm that every level went through this override.
        ++calls;
        return true;
    }
    int calls = 0;
};

// Both pyramids must get the same interpolation and level count, or their levels would differ
// before any filtering.
void configure(LaplacianPyramid& p, int levels)
{
    p.setInterpolation(1, 5, 0.5f);
    p.setLevelCount(levels);
}

void configure(LaplacianBilateralFilter& p, int levels)
{
    // The cast selects the overload for the base class; without it this function would call itself
    // without end.
    configure(static_cast<LaplacianPyramid&>(p), levels);
    BilateralFilter2D& b = p.bilateralFilter;
    b.computeMode = 0;
    // Sigma 1 matches the spatial weight exp(-r^2 / 2) of the brute-force version.
    b.setBlurSigma(true, 1.0f);
    b.setThresholds(kThreshold, kThreshold, kThreshold);
    b.setLumaStrength(1.0f);
    b.setStrength(1.0f);
    b.setSecondaryStrength(1.0f);
    // Model 0 is the form with fixed thresholds, the one the reference computes. The
    // noise-variance test changes it after calling configure.
    b.setNoiseModel(0);
}

// Noisy steps in [0.2, 0.8], so that the range weights matter on every level.
BFImageBufferPtr stepImage(IntRect const& area, int channels)
{
    auto b = randomImage(area, channels, 4, 31);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // A checkerboard of 23 x 17 cells, inverted from one channel to the next: at y = 0
                // in channel 0, x = 22 gives 0.25 and x = 23 gives 0.7.
                float const base = ((x / 23 + y / 17 + c) % 2) ? 0.7f : 0.25f;
                // Reads the random sample and replaces it in place with the base plus a small
                // deviation around zero.
                setSample(*b, x, y, c, base + 0.08f * (sampleAt(*b, x, y, c) - 0.5f));
            }
    return b;
}

// Returns the largest absolute difference over the colour channels. It walks a's area, so b has to
// cover the same coordinates.
double largestLevelDifference(BFImageBuffer const& a, BFImageBuffer const& b)
{
    EXPECT_EQ(a.area, b.area);
    double worst = 0.0;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < a.organization.colorChannels; ++c)
                worst = std::max(worst, double(std::abs(sampleAt(a, x, y, c) - sampleAt(b, x, y, c))));
    return worst;
}

}  // namespace

TEST(LaplacianBilateralFilter, MatchesTheBruteForceLevelFilter)
{
    struct Case
    {
        IntRect area;
        int channels;
        int levels;
    };
    // The cases vary depth, channel count and origin: the second is 83 x 58 with its corner at (7,
    // 3), and the third has one level, so only the low-pass top is filtered.
    Case const cases[] = {{IntRect(0, 0, 160, 120), 1, 5}, {IntRect(7, 3, 90, 61), 3, 3}, {IntRect(0, 0, 40, 30), 1, 1}};
    for (Case const& c : cases)
    {
        auto in = stepImage(c.area, c.channels);
        LaplacianBilateralFilter p;
        configure(p, c.levels);
        BruteForcePyramid reference;
        configure(reference, c.levels);
        auto out = makeImage(c.area, c.channels, 4);
        auto expected = makeImage(c.area, c.channels, 4);
        // The order is fixed: images, then initialize, then decompose. The && stops at the first
        // step that fails.
        ASSERT_TRUE(p.setImages(in, out, IntRect()) && p.initialize() && p.decompose());
        ASSERT_TRUE(reference.setImages(in, expected, IntRect()) && reference.initialize() && reference.decompose());
        // As many calls as levels, so the top level is filtered as well as the band-pass ones.
        EXPECT_EQ(reference.calls, c.levels);
        ASSERT_EQ(p.levels.size(), size_t(c.levels));
        // Every level, the band-pass ones and the low-pass top, before the rebuild.
        for (int i = 0; i < c.levels; ++i)
            EXPECT_LE(largestLevelDifference(*p.levels[size_t(i)], *reference.levels[size_t(i)]), 2e-4)
                << c.channels << " level " << i;
        ASSERT_TRUE(p.reconstruct() && reference.reconstruct());
        // A wider tolerance than for single levels, because the rebuild adds up the deviations of
        // all of them.
        EXPECT_LE(largestDifference(*out, toMat(*expected), c.area), 5e-4) << c.channels;
        // The smoothing is real: the result is not the input.
        EXPECT_GT(largestDifference(*out, toMat(*in), c.area), 0.01);
    }
}

TEST(LaplacianBilateralFilter, SixteenBitInputIsScaledToTheLevels)
{
    IntRect const area(0, 0, 64, 48);
    auto in = stepImage(area, 1);
    auto in16 = makeImage(area, 1, 2);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            setSample(*in16, x, y, 0, std::round(sampleAt(*in, x, y, 0) * float(in16->maxValue)));
    // Built from the rounded 16-bit samples and not from the original floats, so both runs start
    // from the same values. Otherwise the rounding, up to half a step per sample, would count as a
    // difference.
    auto asFloat = makeImage(area, 1, 4);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            setSample(*asFloat, x, y, 0, sampleAt(*in16, x, y, 0) / float(in16->maxValue));
    auto out16 = makeImage(area, 1, 4);
    auto out = makeImage(area, 1, 4);
    LaplacianBilateralFilter a, b;
    configure(a, 3);
    configure(b, 3);
    ASSERT_TRUE(a.setImages(in16, out16, IntRect()) && a.initialize() && a.decompose() && a.reconstruct());
    ASSERT_TRUE(b.setImages(asFloat, out, IntRect()) && b.initialize() && b.decompose() && b.reconstruct());
    // Agreement shows that the 16-bit samples were divided by maxValue on the way in; the fixed
    // threshold of 0.06 suits only that scale.
    EXPECT_LE(largestDifference(*out16, toMat(*out), area), 1e-5);
}

TEST(LaplacianBilateralFilter, SwitchOffGivesThePlainPyramid)
{
    IntRect const area(0, 0, 96, 64);
    auto in = stepImage(area, 3);
    LaplacianBilateralFilter p;
    configure(p, 3);
    // Set after configure, so the bilateral settings are in place and this switch alone keeps them
    // from acting.
    p.filterOnDecompose = false;
    LaplacianPyramid plain;
    configure(plain, 3);
    plain.filterOnDecompose = false;
    auto out = makeImage(area, 3, 4);
    auto expected = makeImage(area, 3, 4);
    ASSERT_TRUE(p.setImages(in, out, IntRect()) && p.initialize() && p.decompose() && p.reconstruct());
    ASSERT_TRUE(plain.setImages(in, expected, IntRect()) && plain.initialize() && plain.decompose() &&
                plain.reconstruct());
    // Exact equality is expected, since with the switch off both objects should run the same
    // arithmetic.
    EXPECT_TRUE(sameSamples(*out, *expected, area));
    // An unfiltered pyramid rebuilds its input up to float rounding.
    EXPECT_LE(largestDifference(*out, toMat(*in), area), 1e-5);
}

TEST(LaplacianBilateralFilter, InitializeGivesThePyramidsResult)
{
    IntRect const area(0, 0, 32, 32);
    auto in = stepImage(area, 1);
    struct Case
    {
        char const* what;
        BFImageBufferPtr output;
        bool expected;
    };
    Case const cases[] = {{"float output", makeImage(area, 1, 4), true},
                          {"16-bit output", makeImage(area, 1, 2), false},
                          {"no output", nullptr, false}};
    for (Case const& c : cases)
    {
        LaplacianBilateralFilter p;
        configure(p, 2);
        // In the row without an output setImages is skipped altogether, so initialize runs on an
        // object that has no images.
        if (c.output)
        {
            // The 16-bit output is accepted here and refused only by initialize.
            ASSERT_TRUE(p.setImages(in, c.output, IntRect()));
        }
        EXPECT_EQ(p.initialize(), c.expected) << c.what;
        // The qualified call runs the base class's own version, so the two results can be compared
        // on one object.
        EXPECT_EQ(p.LaplacianPyramid::initialize(), c.expected) << c.what;
    }
}

TEST(LaplacianBilateralFilter, NoiseVarianceFormTakesTheLevelsNoise)
{
    IntRect const area(0, 0, 128, 96);
    auto in = stepImage(area, 1);
    auto out = makeImage(area, 1, 4);
    LaplacianBilateralFilter p;
    configure(p, 3);
    // Has to follow configure, which sets the model back to 0.
    p.bilateralFilter.setNoiseModel(1);
    // Without a model the form is refused, not run on missing tables.
    ASSERT_TRUE(p.setImages(in, out, IntRect()) && p.initialize());
    // initialize succeeds without a noise model; the refusal comes from decompose, when the levels
    // are to be filtered.
    EXPECT_FALSE(p.decompose());

    ElectronicNoiseModel model;
    ASSERT_TRUE(model.setIso(65535, 800.0f));
    ASSERT_TRUE(model.hasTables());
    // One factor per level, by index. Three levels use entries 0 to 2, so the 8 is not reached.
    model.levelNoiseFactors = {1.0f, 2.0f, 4.0f, 8.0f};
    // The pyramid is given only the address, so the model must stay alive while the levels are
    // filtered.
    p.noiseModel = &model;
    ASSERT_TRUE(p.setImages(in, out, IntRect()) && p.initialize() && p.decompose() && p.reconstruct());
    // The last level filtered was level 2, at the model's factor for it.
    EXPECT_FLOAT_EQ(model.scaleNoiseFactor, 4.0f);
    // The square of the level's factor: 4 * 4 = 16.
    EXPECT_EQ(p.bilateralFilter.varianceDivisor, 16.0f);
    EXPECT_EQ(p.bilateralFilter.varianceTables[0], model.noiseData[0]);
}
