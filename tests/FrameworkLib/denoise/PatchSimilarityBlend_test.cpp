#include "PatchSimilarityBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Camera-like noise: variance 0.5 per code value plus 400.
constexpr float kPerValue = 0.5f;
constexpr float kFloor = 400.0f;

BFImageBufferPtr raster(int width, int height, int bytes)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height),
                                             bytes, false);
    b->maxValue = 65535;
    return b;
}

float get(BFImageBuffer const& b, int x, int y, int c)
{
    return b.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(b, x, y, c)) : *TypedSample<float>(b, x, y, c);
}

void set(BFImageBuffer& b, int x, int y, int c, float v)
{
    if (b.bytesPerSample == 2)
        *TypedSample<uint16_t>(b, x, y, c) = uint16_t(std::min(65535.0f, std::max(0.0f, v)));
    else
        *TypedSample<float>(b, x, y, c) = v;
}

// Two flat halves, a dark tinted one and a bright grey one: the noisy input
// and a denoised picture that is the clean scene.
float clean(int x, int c)
{
    float const tint[3] = {1.4f, 1.0f, 0.5f};
    return x < 48 ? 3000.0f * tint[c] : 20000.0f;
}

void fill(BFImageBuffer& noisy, BFImageBuffer& denoised)
{
    std::mt19937 random(3);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (int y = 0; y < noisy.Height(); ++y)
        for (int x = 0; x < noisy.Width(); ++x)
            for (int c = 0; c < 3; ++c)
            {
                float const v = clean(x, c);
                set(noisy, x, y, c, v + std::sqrt(v * kPerValue + kFloor) * normal(random));
                set(denoised, x, y, c, v);
            }
}

} // namespace

// Each half keeps its mean and colour, loses most of the input's noise and
// takes nothing from the other side of the edge; 16-bit and float alike.
TEST(PatchSimilarityBlend, FlatHalvesKeepTheirMeansAndColourAcrossAnEdge)
{
    for (int bytes : {2, 4})
    {
        SCOPED_TRACE(bytes);
        BFImageBufferPtr noisy = raster(96, 64, bytes), denoised = raster(96, 64, bytes);
        fill(*noisy, *denoised);
        PatchSimilarityBlend blend(kPerValue, kFloor);
        ASSERT_TRUE(blend.keepInput(*noisy, 2));
        ASSERT_TRUE(blend.apply(*denoised, 65535, 2));
        for (int half = 0; half < 2; ++half)
            for (int c = 0; c < 3; ++c)
            {
                SCOPED_TRACE(testing::Message() << "half " << half << " channel " << c);
                int const x0 = half ? 48 : 0;
                double const v = clean(x0, c);
                double sum = 0.0, squares = 0.0;
                int count = 0;
                // The columns next to the edge included.
                for (int y = 0; y < 64; ++y)
                    for (int x = x0; x < x0 + 48; ++x, ++count)
                    {
                        double const d = get(*denoised, x, y, c) - v;
                        sum += d;
                        squares += d * d;
                    }
                // The luminance of 49 noisy samples of three channels.
                double const inputSigma = std::sqrt(v * kPerValue + kFloor);
                EXPECT_NEAR(sum / count, 0.0, 0.02 * inputSigma + 1.0);
                EXPECT_LT(std::sqrt(squares / count), 0.2 * inputSigma);
            }
    }
}

TEST(PatchSimilarityBlend, UnlikeRastersAreRefusedAndLeftAlone)
{
    BFImageBufferPtr noisy = raster(32, 32, 2), denoised = raster(32, 32, 2);
    fill(*noisy, *denoised);
    BFImageBufferPtr const smaller = raster(16, 32, 2);
    auto grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, 32, 32),
                                                2, false);
    PatchSimilarityBlend blend(kPerValue, kFloor);
    EXPECT_FALSE(blend.apply(*denoised, 65535, 1)); // no input kept
    EXPECT_FALSE(blend.keepInput(*grey, 1));
    EXPECT_FALSE(blend.apply(*denoised, 65535, 1));
    ASSERT_TRUE(blend.keepInput(*smaller, 1));
    EXPECT_FALSE(blend.apply(*denoised, 65535, 1));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(get(*denoised, x, y, 1), clean(x, 1));
    // The kept input went with the refused run.
    ASSERT_TRUE(blend.keepInput(*noisy, 1));
    ASSERT_TRUE(blend.apply(*denoised, 65535, 1));
    EXPECT_FALSE(blend.apply(*denoised, 65535, 1));
}
