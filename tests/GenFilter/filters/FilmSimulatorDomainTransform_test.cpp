/*
 * Checks an edge-preserving smoothing that runs recursively along rows and columns. Each pixel
 * moves towards its neighbour by a weight looked up in a decay table: distance 0 gives weight 1,
 * and a large distance gives 0. The distances come in two one-channel images, one for horizontal
 * and one for vertical steps, and the smoothing changes the image in place. The settings must have
 * their table filled before the call. A last test covers the helper that copies float rows between
 * images with different areas.
 */
#include "FilmSimulatorDomainTransform.h"

#include "BFImageBuffer.h"
#include "LocalContrastGpuValues.h"
#include "LocalContrastSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// One channel gives a single-channel image; other counts give RGB without alpha, so the helper is
// meant for 1 or 3.
BFImageBuffer floatImage(int channels, IntRect const& area)
{
    PixelOrganization const org =
        channels == 1 ? PixelOrganization::SingleChannel() : PixelOrganization(ColorModelRGB, 3, false);
    return BFImageBuffer(org, area, 4);
}

void fill(BFImageBuffer& image, std::function<float(int, int, int)> const& f)
{
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            for (int c = 0; c < image.organization.totalChannels; ++c)
                *TypedSample<float>(image, x, y, c) = f(x, y, c);
}

float at(BFImageBuffer const& image, int x, int y, int c = 0)
{
    return *TypedSample<float>(image, x, y, c);
}

LocalContrastSettings settings(int iterations, float sigma)
{
    LocalContrastSettings s;
    s.iterations = iterations;
    s.spatialSigma = sigma;
    // The table depends on the values set above, so it has to be filled after them.
    s.fillDecayTable();
    return s;
}

struct Fixture
{
    // Declared first because members are initialised in order of declaration and the images below
    // are built from it.
    IntRect area{3, 5, 3 + 12, 5 + 7};  // away from the origin on purpose
    BFImageBuffer image = floatImage(1, area);
    BFImageBuffer dh = floatImage(1, area);
    BFImageBuffer dv = floatImage(1, area);
};

}  // namespace

TEST(FilmSimulatorDomainTransform, ConstantImageStaysConstant)
{
    Fixture f;
    fill(f.image, [](int, int, int) { return 0.4f; });
    fill(f.dh, [](int x, int, int) { return float(x % 3); });
    fill(f.dv, [](int, int y, int) { return float(y % 2); });
    FilmSimulatorUtils::domainTransformSmooth(settings(3, 5.0f), f.dh, f.dv, f.image, 0, 1);
    // Here fill serves as a loop over the pixels: the function checks each one and returns the
    // value it read, which leaves the image as it is. Averaging equal values must give 0.4 again
    // whatever the distances are.
    fill(f.image, [&](int x, int y, int) {
        EXPECT_FLOAT_EQ(at(f.image, x, y), 0.4f);
        return at(f.image, x, y);
    });
}

// With weight 1 each pixel takes over its predecessor's value completely. The forward passes carry
// the first column along the rows and the first row down the columns, so the whole image ends at
// the corner value, 3 * 10 + 5 = 35.
TEST(FilmSimulatorDomainTransform, ZeroDistancesSpreadTheTopLeftValue)
{
    Fixture f;
    fill(f.image, [](int x, int y, int) { return float(x * 10 + y); });
    fill(f.dh, [](int, int, int) { return 0.0f; });
    fill(f.dv, [](int, int, int) { return 0.0f; });
    FilmSimulatorUtils::domainTransformSmooth(settings(1, 10.0f), f.dh, f.dv, f.image, 0, 1);
    float const topLeft = float(f.area.left * 10 + f.area.top);
    for (int y = f.area.top; y < f.area.bottom; ++y)
        for (int x = f.area.left; x < f.area.right; ++x)
            ASSERT_EQ(at(f.image, x, y), topLeft) << x << "," << y;
}

// A weight of 0 cuts the link between neighbours, so the values must come back exactly, even after
// two iterations.
TEST(FilmSimulatorDomainTransform, DistancesBeyondTheTableLeaveTheImage)
{
    Fixture f;
    fill(f.image, [](int x, int y, int) { return float(x * 10 + y); });
    fill(f.dh, [](int, int, int) { return 1e6f; });
    fill(f.dv, [](int, int, int) { return 1e6f; });
    FilmSimulatorUtils::domainTransformSmooth(settings(2, 10.0f), f.dh, f.dv, f.image, 0, 1);
    fill(f.image, [&](int x, int y, int) {
        EXPECT_EQ(at(f.image, x, y), float(x * 10 + y));
        return at(f.image, x, y);
    });
}

TEST(FilmSimulatorDomainTransform, StepEdgeStopsTheSmoothing)
{
    // Two noisy flat halves: a large distance across the edge keeps each
    // side at its own level while a small one inside the halves smooths
    // the noise.
    Fixture f;
    int const edge = f.area.left + 6;
    fill(f.image, [&](int x, int y, int) { return (x < edge ? 0.2f : 0.8f) + ((x + y) % 2 ? 0.01f : -0.01f); });
    // The distance stored at x belongs to the step from x - 1 to x. Putting 1000 at the edge
    // column therefore separates the last pixel of the left half from the first of the right half.
    fill(f.dh, [&](int x, int, int) { return x == edge ? 1000.0f : 0.5f; });
    fill(f.dv, [](int, int, int) { return 0.5f; });
    FilmSimulatorUtils::domainTransformSmooth(settings(3, 20.0f), f.dh, f.dv, f.image, 0, 1);
    for (int y = f.area.top; y < f.area.bottom; ++y)
    {
        // The tolerance is just above the noise of 0.01, so any visible share of the other level,
        // 0.6 away, would fail.
        EXPECT_NEAR(at(f.image, edge - 1, y), 0.2f, 0.011f);
        EXPECT_NEAR(at(f.image, edge, y), 0.8f, 0.011f);
    }
    // Noise within a half is reduced.
    float lo = 1.0f;
    // The limits start crossed over, so the first sample read replaces both.
    float hi = 0.0f;
    for (int x = f.area.left; x < edge; ++x)
    {
        lo = std::min(lo, at(f.image, x, f.area.top + 3));
        hi = std::max(hi, at(f.image, x, f.area.top + 3));
    }
    // The noise had a spread of 0.02 before smoothing; less than a fifth of that may remain.
    EXPECT_LT(hi - lo, 0.004f);
}

TEST(FilmSimulatorDomainTransform, OneIterationUsesTheTableEntryOfTheDistance)
{
    // N = 1, sigma 10: a = 0.14142135, distance 1 reads entry 20 = exp(-0.14).
    IntRect const area(0, 0, 2, 1);
    BFImageBuffer image = floatImage(1, area);
    BFImageBuffer dh = floatImage(1, area);
    BFImageBuffer dv = floatImage(1, area);
    fill(image, [](int x, int, int) { return x == 0 ? 1.0f : 0.0f; });
    fill(dh, [](int, int, int) { return 1.0f; });
    // With a single row there is no vertical neighbour, so these distances have no influence on
    // the result.
    fill(dv, [](int, int, int) { return 0.0f; });
    LocalContrastSettings const s = settings(1, 10.0f);
    FilmSimulatorUtils::domainTransformSmooth(s, dh, dv, image, 0, 1);
    float const w = s.decayTable[20];
    EXPECT_NEAR(w, std::exp(-0.14f), 1e-6f);
    // Left to right: pixel 1 = w; right to left: pixel 0 = 1 + (w - 1) w.
    EXPECT_FLOAT_EQ(at(image, 1, 0), w);
    // With w about 0.869, the second pass gives 1 - 0.131 * 0.869 = 0.886. It works on the output
    // of the first pass, not on the original 0 of pixel 1.
    EXPECT_FLOAT_EQ(at(image, 0, 0), 1.0f + (w - 1.0f) * w);
}

TEST(FilmSimulatorDomainTransform, RgbSmoothsOnlyTheChosenChannels)
{
    IntRect const area(0, 0, 6, 4);
    BFImageBuffer image = floatImage(3, area);
    BFImageBuffer dh = floatImage(1, area);
    BFImageBuffer dv = floatImage(1, area);
    fill(image, [](int x, int y, int c) { return float(x + y + c); });
    fill(dh, [](int, int, int) { return 0.0f; });
    fill(dv, [](int, int, int) { return 0.0f; });
    // The last two arguments are the first channel and the end, which is not included, so 1 and 2
    // select the middle channel alone.
    FilmSimulatorUtils::domainTransformSmooth(settings(1, 4.0f), dh, dv, image, 1, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            EXPECT_EQ(at(image, x, y, 0), float(x + y));
            // Zero distances spread the corner value of this channel, 0 + 0 + 1.
            EXPECT_EQ(at(image, x, y, 1), 1.0f);
            EXPECT_EQ(at(image, x, y, 2), float(x + y + 2));
        }
}

TEST(FilmSimulatorDomainTransform, GpuModeStoresTheDecayRateOnly)
{
    Fixture f;
    fill(f.image, [](int x, int, int) { return float(x); });
    fill(f.dh, [](int, int, int) { return 0.0f; });
    fill(f.dv, [](int, int, int) { return 0.0f; });
    LocalContrastGpuValues gpu;
    LocalContrastSettings s = settings(1, 10.0f);
    // Setting this pointer switches the call from smoothing to handing out values. The target must
    // live until the call returns.
    s.gpuValues = &gpu;
    FilmSimulatorUtils::domainTransformSmooth(s, f.dh, f.dv, f.image, 0, 1);
    // The rate for one iteration is the square root of 2 divided by sigma.
    EXPECT_FLOAT_EQ(gpu.decayRate, 1.4142135f / 10.0f);
    // Zero distances would have pulled this pixel to the left column's value of 3 if the smoothing
    // had run. It still holds 7.
    EXPECT_EQ(at(f.image, f.area.left + 4, f.area.top), float(f.area.left + 4));
}

TEST(FilmSimulatorDomainTransform, CopyFloatRowsCopiesTheClippedRectangle)
{
    IntRect const area(0, 0, 5, 4);
    BFImageBuffer source = floatImage(3, area);
    BFImageBuffer destination = floatImage(3, IntRect(1, 1, 6, 5));
    fill(source, [](int x, int y, int c) { return float(100 * y + 10 * x + c); });
    fill(destination, [](int, int, int) { return -1.0f; });
    // The rectangle is cut to what both images cover: it starts at 0, but the destination begins
    // at 1, so just x and y of 1 and 2 are copied.
    FilmSimulatorUtils::copyFloatRows(destination, source, IntRect(0, 0, 3, 3));
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 6; ++x)
            for (int c = 0; c < 3; ++c)
            {
                bool const inside = x < 3 && y < 3;
                // The value encodes its own position, for example 120 for channel 0 at (2, 1). A
                // copy that confused the two images' origins would put the wrong number here.
                EXPECT_EQ(at(destination, x, y, c), inside ? float(100 * y + 10 * x + c) : -1.0f);
            }
}
