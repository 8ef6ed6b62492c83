// Clip-aware colour matrix with highlight shoulder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BasicRenderDNG.h"

namespace
{

struct Rgb
{
    float r, g, b;
};

// Clip level of red, green and blue in the input, before the matrix. They differ so that a mix-up
// of channels shows.
constexpr float kClip[3] = {0.9f, 1.0f, 0.8f};
// Stored row by row. The entries of each row sum to 1, so a grey input stays the same grey after
// the conversion.
constexpr float kMatrix[9] = {1.2f, -0.1f, -0.1f, -0.2f, 1.3f, -0.1f, 0.0f, -0.3f, 1.3f};
// s(v) = 0.5 + 0.5 v: crosses 1 at v = 1.
constexpr float kCubic[4] = {0.5f, 0.5f, 0.0f, 0.0f};
// Converted values up to here pass as they are; the cubic takes over above it.
constexpr float kKnee = 0.7f;
// From this value on the result is 1 and the cubic is not used.
constexpr float kLimit = 1.4f;

// Sends one pixel through the call with the constants above as defaults. The parameters are
// references to arrays of fixed length, so an array of another size does not compile.
Rgb Convert(Rgb in, float const (&clip)[3] = kClip, float const (&cubic)[4] = kCubic)
{
    Rgb out{};
    BasicRenderDNG::ApplyMatrixWithShoulder(&in.r, &in.g, &in.b, &out.r, &out.g, &out.b, kKnee, kLimit, 1, clip,
                                            kMatrix, cubic);
    return out;
}

// Plain matrix product without clipping or shoulder, the independent reference for the expected
// values.
Rgb Multiply(Rgb c)
{
    return {kMatrix[0] * c.r + kMatrix[1] * c.g + kMatrix[2] * c.b,
            kMatrix[3] * c.r + kMatrix[4] * c.g + kMatrix[5] * c.b,
            kMatrix[6] * c.r + kMatrix[7] * c.g + kMatrix[8] * c.b};
}

// Weights 0.3, 0.6 and 0.1, which sum to 1, so the luminance of a grey is the grey value.
float Luminance(Rgb c)
{
    return 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
}

}  // namespace

TEST(ApplyMatrixWithShoulder, UnclippedPixelsAreOnlyConvertedAndShaped)
{
    Rgb const in{0.3f, 0.4f, 0.2f};
    // The product is (0.30, 0.44, 0.14). It stays below the knee, and the input stays below the
    // clip levels, so neither the limiting nor the shoulder may change it.
    Rgb const expected = Multiply(in);
    Rgb const out = Convert(in);
    EXPECT_FLOAT_EQ(out.r, expected.r);
    EXPECT_FLOAT_EQ(out.g, expected.g);
    EXPECT_FLOAT_EQ(out.b, expected.b);
}

TEST(ApplyMatrixWithShoulder, ShoulderFollowsTheCubicBetweenKneeAndLimit)
{
    struct Case
    {
        float value;  // grey input under an identity-like use: one channel via red
        float expected;
    };
    float const identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Clip levels far above the inputs, so that no pixel counts as clipped and the shoulder is
    // tested alone.
    float const high[3] = {10.0f, 10.0f, 10.0f};
    float const cubic[4] = {0.5f, 0.5f, 0.0f, 0.0f};
    // The cubic gives 0.5 + 0.4 = 0.9 at 0.8 and 1.1, cut to 1, at 1.2. At the knee it would give
    // 0.85, so the row for 0.7 shows that the knee itself still belongs to the straight part.
    Case const cases[] = {
        {0.5f, 0.5f},        // below the knee: as it is
        {0.7f, 0.7f},        // at the knee
        {0.8f, 0.9f},        // cubic
        {1.2f, 1.0f},        // cubic above 1 is clamped
        {1.4f, 1.0f},        // at the limit
        {-0.5f, 0.0f},       // negative inputs are limited to 0
    };
    for (Case const& c : cases)
    {
        Rgb in{c.value, 0.0f, 0.0f}, out{};
        BasicRenderDNG::ApplyMatrixWithShoulder(&in.r, &in.g, &in.b, &out.r, &out.g, &out.b, kKnee, kLimit, 1, high,
                                                identity, cubic);
        EXPECT_FLOAT_EQ(out.r, c.expected) << c.value;
    }
    // A cubic result below 0 is clamped too.
    float const falling[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    Rgb in{0.8f, 0.8f, 0.8f}, out{};
    BasicRenderDNG::ApplyMatrixWithShoulder(&in.r, &in.g, &in.b, &out.r, &out.g, &out.b, kKnee, kLimit, 1, high,
                                            identity, falling);
    EXPECT_EQ(out.r, 0.0f);
}

// A clipped pixel is limited to the clip levels, converted, and then scaled by q so that it
// regains the luminance it had before limiting. This keeps the colour of the limited pixel with
// the brightness of the original.
TEST(ApplyMatrixWithShoulder, ClippedPixelsKeepTheLuminanceOfTheUnlimitedValues)
{
    // Red beyond its clip level of 0.9.
    Rgb const in{1.8f, 0.3f, 0.2f};
    Rgb const limited = Multiply({0.9f, 0.3f, 0.2f});
    // The unlimited pixel converts to (2.11, 0.01, 0.17) with luminance 0.656, the limited one to
    // (1.03, 0.19, 0.17) with 0.44, so q is about 1.49. Green must then come out near 0.283.
    float const q = Luminance(Multiply(in)) / Luminance(limited);
    // A linear shoulder from the knee to 1 keeps the check simple.
    float const linear[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    Rgb const out = Convert(in, kClip, linear);
    EXPECT_NEAR(out.g, std::fmin(std::fmax(limited.g * q, 0.0f), 1.0f), 1e-6f);
    EXPECT_NEAR(out.b, std::fmin(std::fmax(limited.b * q, 0.0f), 1.0f), 1e-6f);
    EXPECT_GT(q, 1.0f);
}

// Limiting changes nothing at the clip level itself, so both luminances agree and the ratio is 1.
// The result must be the plain product, here (1.01, 0.31, 0.27) with red held to 1.
TEST(ApplyMatrixWithShoulder, InputAtItsClipLevelCountsAsClippedWithRatioOne)
{
    float const linear[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    Rgb const atClip = Convert({0.9f, 0.4f, 0.3f}, kClip, linear);
    Rgb const expected = Multiply({0.9f, 0.4f, 0.3f});
    EXPECT_NEAR(atClip.r, std::fmin(expected.r, 1.0f), 1e-6f);
    EXPECT_NEAR(atClip.g, expected.g, 1e-6f);
    EXPECT_NEAR(atClip.b, expected.b, 1e-6f);
}

// The limited luminance is 0, so the ratio would divide by zero. EXPECT_EQ also fails for NaN,
// because NaN compares unequal to 0.
TEST(ApplyMatrixWithShoulder, NoLuminanceLeftGivesBlackNotNaN)
{
    // Every clip level at 0: every pixel is clipped and converts to 0.
    float const zero[3] = {0.0f, 0.0f, 0.0f};
    Rgb const out = Convert({0.5f, 0.4f, 0.3f}, zero);
    EXPECT_EQ(out.r, 0.0f);
    EXPECT_EQ(out.g, 0.0f);
    EXPECT_EQ(out.b, 0.0f);
}

TEST(ApplyMatrixWithShoulder, WorksInPlaceAndKeepsOutputInRange)
{
    // The pixels are an ordinary one, red far over its clip level, a negative beside an excess, a
    // NaN, and one exactly at the clip levels.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> r = {0.2f, 5.0f, -1.0f, nan, 0.9f}, g = {0.3f, 0.1f, 2.0f, 0.5f, 1.0f},
                       b = {0.1f, 0.1f, 0.3f, 0.2f, 0.8f};
    // Input and output are the same buffers, so all three channels of a pixel must be read before
    // its first one is written.
    BasicRenderDNG::ApplyMatrixWithShoulder(r.data(), g.data(), b.data(), r.data(), g.data(), b.data(), kKnee, kLimit,
                                            uint32_t(r.size()), kClip, kMatrix, kCubic);
    for (std::size_t i = 0; i < r.size(); ++i)
        for (float v : {r[i], g[i], b[i]})
        {
            // A comparison with NaN is false, so these two checks also reject a NaN that came
            // through.
            EXPECT_GE(v, 0.0f) << i;
            EXPECT_LE(v, 1.0f) << i;
        }
    Rgb const first = Multiply({0.2f, 0.3f, 0.1f});
    EXPECT_FLOAT_EQ(r[0], first.r);
}
