/*
 * Builds small focus maps, lets BokehKernelSettings::ComputeLevels sort their values into bins,
 * and compares the resulting list of blur levels. A level pairs a focus value with its radius,
 * which is the full radius times (1 - focus). The lists run from most blurred to sharp, and thinly
 * filled bins are merged with their neighbours.
 */
#include "BlurLevels.h"

#include "BokehKernelSettings.h"
#include "SingleChannelImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

SingleChannelImage<float> map(int w, int h, const std::function<float(int, int)>& value)
{
    SingleChannelImage<float> image(IntRect(0, 0, w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            *image.SampleAt(x, y) = value(x, y);
    return image;
}

std::vector<BlurLevel> levelsOf(const SingleChannelImage<float>& focus, float radius, float multiplier)
{
    BokehKernelSettings settings;
    settings.radius = radius;
    settings.ComputeLevels(focus, multiplier);
    return settings.levels;
}

void expectLevels(const std::vector<BlurLevel>& got, const std::vector<BlurLevel>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].radius, expected[i].radius, 1e-5f) << i;
        EXPECT_NEAR(got[i].focus, expected[i].focus, 1e-6f) << i;
    }
}

} // namespace

TEST(BlurLevels, UniformMaps)
{
    expectLevels(levelsOf(map(20, 10, [](int, int) { return 1.0f; }), 10.0f, 1.0f), {{0.0f, 1.0f}});
    // No pixel is in focus here, yet a sharp level of radius 0 still closes the list.
    expectLevels(levelsOf(map(20, 10, [](int, int) { return 0.0f; }), 10.0f, 1.0f), {{10.0f, 0.0f}, {0.0f, 1.0f}});
}

TEST(BlurLevels, OneBinPerPixelOfRadius)
{
    // Eleven columns of the eleven bin values, ten pixels each: nothing merges.
    const std::vector<BlurLevel> levels = levelsOf(map(11, 10, [](int x, int) { return float(x) / 10.0f; }), 10.0f, 1.0f);
    ASSERT_EQ(levels.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_NEAR(levels[size_t(k)].radius, float(10 - k), 1e-5f);
        EXPECT_NEAR(levels[size_t(k)].focus, float(k) / 10.0f, 1e-6f);
    }
}

TEST(BlurLevels, BinsAreCappedAt256)
{
    // 100 x 10 would ask for about a thousand bins. With 256 the focus step is 1/255, and one
    // pixel per bin is enough to prevent merging.
    const std::vector<BlurLevel> levels = levelsOf(map(256, 1, [](int x, int) { return float(x) / 255.0f; }), 100.0f, 10.0f);
    EXPECT_EQ(levels.size(), 256u);
    EXPECT_NEAR(levels[1].radius, 100.0f * 254.0f / 255.0f, 1e-3f);
}

TEST(BlurLevels, HalfBlurredHalfSharp)
{
    // T = 10000 div 11 = 909; bins 0 and 10 hold 5000 each, the lower first.
    expectLevels(levelsOf(map(100, 100, [](int x, int) { return x < 50 ? 0.0f : 1.0f; }), 10.0f, 1.0f),
                 {{10.0f, 0.0f}, {0.0f, 1.0f}});
}

TEST(BlurLevels, SmallBinsAbsorbBothNeighbours)
{
    // Radius 4, five bins with 6, 1, 1, 1, 1 pixels; T = 2. Bin 0 comes first;
    // bin 1 then takes bin 2 (and the emptied bin 0), bin 3 takes bin 4.
    const float values[10] = {0, 0, 0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1.0f};
    // Merged levels take the mean of their pixels: bins 1 and 2 give focus (0.25 + 0.5) / 2 =
    // 0.375 and radius 4 x 0.625 = 2.5. Bins 3 and 4 give 0.875, so the sharp level is added after
    // them.
    expectLevels(levelsOf(map(10, 1, [&](int x, int) { return values[x]; }), 4.0f, 1.0f),
                 {{4.0f, 0.0f}, {2.5f, 0.375f}, {0.5f, 0.875f}, {0.0f, 1.0f}});
}

TEST(BlurLevels, TooFewBinsPerRadiusGiveOneSharpBin)
{
    // 10 x 0.04 is less than one bin. The single level keeps the mean focus (0 + 0.25 + 0.5 +
    // 0.75) / 4 = 0.375 but has radius 0, so nothing is blurred.
    expectLevels(levelsOf(map(4, 1, [](int x, int) { return x * 0.25f; }), 10.0f, 0.04f), {{0.0f, 0.375f}});
}

TEST(BlurLevels, HostileMapsAndMultipliers)
{
    // Values outside [0, 1] count as the nearest end; NaN is left out.
    const float values[6] = {1.5f, -0.5f, std::nanf(""), 1.0f, 0.0f, 1e30f};
    expectLevels(levelsOf(map(6, 1, [&](int x, int) { return values[x]; }), 10.0f, 1.0f),
                 {{10.0f, 0.0f}, {0.0f, 1.0f}});
    // An empty map gives no levels at all, not even the sharp one.
    EXPECT_TRUE(levelsOf(SingleChannelImage<float>(IntRect(0, 0, 0, 0)), 10.0f, 1.0f).empty());
    // A negative multiplier and a NaN radius both fall back to the single sharp bin, with the mean
    // focus of 0 and 1.
    expectLevels(levelsOf(map(2, 1, [](int x, int) { return float(x); }), 10.0f, -3.0f), {{0.0f, 0.5f}});
    expectLevels(levelsOf(map(2, 1, [](int x, int) { return float(x); }), std::nanf(""), 1.0f), {{0.0f, 0.5f}});
}
