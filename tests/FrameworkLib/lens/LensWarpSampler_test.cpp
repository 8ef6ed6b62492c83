/*
 * Checks how a row of fractional positions is turned into 16-bit samples. A small noisy picture is
 * wrapped as a source whose area need not start at zero, and positions are given in that area's
 * numbering. One test compares results with the picture's own samples; the other requires the AVX2
 * form to match the plain form exactly.
 */
#include "LensWarpSampler.h"

#include "NoisyInterleavedImage.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace
{
// The picture's buffer, its area starting at (left, top).
LensWarpSampler::Source sourceOf(const NoisyInterleavedImage& image, int left, int top)
{
    // The result points into the image's samples, so the image must outlive it.
    LensWarpSampler::Source from;
    from.base = image.samples.data();
    from.pixelStep = image.channels;
    from.rowStep = image.rowStep();
    from.samples = int64_t(image.samples.size());
    from.left = left;
    from.top = top;
    // One past the last column: 53 pixels from -4 give 49, so the last is 48.
    from.right = left + image.width;
    from.bottom = top + image.height;
    return from;
}
}  // namespace

TEST(LensWarpSampler, AWholePositionGivesItsSampleAndFarOnesTheNearestEdge)
{
    const NoisyInterleavedImage image(6, 5, 3, 3);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions in the area's own numbers (it starts at 10, 20).
    const std::vector<std::pair<float, float>> positions = {
        {12, 23}, {10, 20}, {15, 24}, {-100, 22}, {1e9f, 1e9f}, {nan, 21}, {13, nan},
    };
    // Less the area's start, (12, 23) is sample (2, 3). Far positions stop at the nearest edge,
    // and a NaN coordinate takes the first column or row.
    const std::vector<std::pair<int, int>> expected = {{2, 3}, {0, 0}, {5, 4}, {0, 2}, {5, 4}, {0, 1}, {3, 0}};
    std::vector<uint16_t> out(positions.size() * 3);
    LensWarpSampler::sampleRow(sourceOf(image, 10, 20), 3, positions.data(), int(positions.size()), out.data(), 3);
    for (size_t i = 0; i < positions.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(out[i * 3 + size_t(c)], image.at(expected[i].first, expected[i].second, c))
                << "position " << i << ", channel " << c;
}

TEST(LensWarpSampler, TheWideFormGivesThePlainFormsSamplesExactly)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    for (const int channels : {2, 3, 4}) {
        const NoisyInterleavedImage image(53, 29, channels, 3);
        const LensWarpSampler::Source from = sourceOf(image, -4, 7);
        std::mt19937 random(9);
        // Reaches past all four edges of the area, x -4 to 48 and y 7 to 35.
        std::uniform_real_distribution<float> spreadX(-8, 52), spreadY(4, 39);
        for (const int count : {1, 7, 8, 9, 40, 97}) {
            std::vector<std::pair<float, float>> positions(static_cast<size_t>(count));
            for (auto& p : positions)
                p = {spreadX(random), spreadY(random)};
            if (count > 9) {
                positions[2] = {-4, 7};    // the first sample
                positions[5] = {48, 35};   // the last one
                positions[6] = {10, 12.5f};  // whole in x
            }
            // Five values a pixel leave at least one unused, so a stray nonzero write there by one
            // form also fails the comparison.
            std::vector<uint16_t> wide(static_cast<size_t>(count) * 5), plain(static_cast<size_t>(count) * 5);
            LensWarpSampler::sampleWide(from, channels, positions.data(), count, wide.data(), 5);
            LensWarpSampler::samplePlain(from, channels, positions.data(), 0, count, plain.data(), 5);
            EXPECT_EQ(wide, plain) << channels << " channels, " << count << " pixels";
        }
    }
}
