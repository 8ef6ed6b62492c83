#include "GamutCompression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// sRGB's luminance weights, an identity matrix; no profile or decoding is
// needed to compress floats.
GamutCompression makeCompression()
{
    const float luminance[3] = {0.2126f, 0.7152f, 0.0722f};
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return GamutCompression(nullptr, luminance, identity, {});
}

} // namespace

// Eight pixels at a time give what one at a time gives, within a millionth
// (their exponentials differ in the last places): bright saturated colours,
// colours past white, greys, pixels at or below the knee (left exactly as
// they were), a group holding a NaN (as the plain form leaves it) and a rest
// past the last group of eight.
TEST(GamutCompression, EightPixelsAtATimeGiveWhatOneAtATimeGives)
{
    if (!(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")))
        GTEST_SKIP() << "no AVX2 with fused multiply-add on this processor";
    const GamutCompression compression = makeCompression();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> bright(-0.2f, 3.0f), dim(-0.1f, GamutCompression::kKnee);
    std::vector<float> pixels;
    for (int i = 0; i < 4000; ++i) {
        std::uniform_real_distribution<float>& d = i % 4 == 3 ? dim : bright;
        pixels.insert(pixels.end(), {d(random), d(random), d(random)});
    }
    for (float grey : {0.5f, 0.8f, 0.81f, 0.95f, 1.0f, 1.5f, 40.0f})
        pixels.insert(pixels.end(), {grey, grey, grey});
    pixels[size_t(3 * 17 + 1)] = std::nanf("");
    pixels.insert(pixels.end(), {2.0f, 0.1f, 0.1f, 0.9f, 0.85f, 0.2f, 0.3f, 0.3f, 0.9f});
    const int count = int(pixels.size() / 3);
    ASSERT_NE(count % 8, 0);
    std::vector<float> plain = pixels;
    compression.compressPlain(plain.data(), count, 3);
    std::vector<float> wide = pixels;
    const int done = compression.compressWide(wide.data(), count);
    EXPECT_EQ(done, count - count % 8);
    compression.compressPlain(wide.data() + size_t(done) * 3, count - done, 3);
    for (int i = 0; i < count; ++i) {
        const float* in = &pixels[size_t(i) * 3];
        const bool isBright = std::max({in[0], in[1], in[2]}) > GamutCompression::kKnee;
        for (int c = 0; c < 3; ++c) {
            const size_t k = size_t(i) * 3 + size_t(c);
            if (std::isnan(plain[k]) || !isBright || i / 8 == 17 / 8)
                EXPECT_EQ(0, std::memcmp(&wide[k], &plain[k], sizeof(float))) << "pixel " << i << " channel " << c;
            else
                EXPECT_NEAR(wide[k], plain[k], 1e-6f) << "pixel " << i << " channel " << c;
        }
    }
    // Through the one entry point, the same.
    std::vector<float> entry = pixels;
    compression.compress(entry.data(), count, 3);
    EXPECT_EQ(0, std::memcmp(entry.data(), wide.data(), entry.size() * sizeof(float)));
}
