/*
 * Checks the edge-keeping filter on a single plane, its form for three-channel buffers, and the
 * exponential table. Inputs come from a seeded generator, so each run sees the same numbers. The
 * tests ask for properties rather than stored pictures: a constant stays constant, a step
 * survives, and filtering in place equals filtering into a second buffer. Calls with unfit sizes
 * must return false and leave the pixels alone.
 */
#include "PatchRangeFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RawTestBuffers.h"

namespace {

// A linear congruential generator whose 32-bit state wraps around. Its top 24 bits divided by 2^24
// give values from 0 up to but not including 1, and a float holds each of them exactly.
std::vector<float> Noise(size_t n, uint32_t seed)
{
    std::vector<float> v(n);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = float(seed >> 8) / float(1u << 24);
    }
    return v;
}

struct Size
{
    int w, h, box, window;
};

class PatchRangeFilterConstant : public ::testing::TestWithParam<Size>
{
};

TEST_P(PatchRangeFilterConstant, ConstantInputStaysConstant)
{
    Size const s = GetParam();
    size_t const n = size_t(s.w) * size_t(s.h);
    std::vector<float> const in(n, 0.375f);
    std::vector<float> const guide = Noise(n, 7);
    // Starting at -1 exposes any pixel left unwritten. The noisy guide makes the weights uneven,
    // so 0.375 comes back only if they are divided by their sum.
    std::vector<float> out(n, -1.0f);
    ASSERT_TRUE(PatchRangeFilterPlane(in, out, guide, s.w, s.h, 1.5f, 0.2f, s.box, s.window));
    for (size_t i = 0; i < n; ++i)
        ASSERT_NEAR(out[i], 0.375f, 1e-5f) << i;
}

// Several images are as narrow as their window value, such as 3 by 9 with 3 and 5 by 4 with 4,
// which puts the border handling to work across the picture.
INSTANTIATE_TEST_SUITE_P(Sizes,
                         PatchRangeFilterConstant,
                         ::testing::Values(Size{20, 15, 2, 3}, Size{3, 9, 2, 3}, Size{9, 9, 0, 0}, Size{1, 1, 1, 1},
                                           Size{5, 4, 1, 4}, Size{33, 2, 3, 2}));

TEST(PatchRangeFilterPlane, SmoothsFlatPartsAndKeepsAStrongEdge)
{
    int const w = 24, h = 16;
    std::vector<float> in(size_t(w * h));
    auto const noise = Noise(in.size(), 3);
    // A step of 0.6 between columns 11 and 12, with noise of at most 0.01 either way. The range
    // value 0.05 lies between the two, so noise is averaged and the step is not.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            in[size_t(y * w + x)] = (x < 12 ? 0.2f : 0.8f) + 0.02f * (noise[size_t(y * w + x)] - 0.5f);
    std::vector<float> out(in.size());
    ASSERT_TRUE(PatchRangeFilterPlane(in, out, in, w, h, 2.0f, 0.05f, 1, 3));
    for (int y = 0; y < h; ++y)
    {
        EXPECT_NEAR(out[size_t(y * w + 5)], 0.2f, 0.01f);
        EXPECT_NEAR(out[size_t(y * w + 18)], 0.8f, 0.01f);
        // Patch-averaged pair weights soften the edge but keep it.
        EXPECT_GT(out[size_t(y * w + 12)] - out[size_t(y * w + 11)], 0.25f);
    }
}

TEST(PatchRangeFilterPlane, OutputMayBeTheInput)
{
    int const w = 12, h = 10;
    auto in = Noise(size_t(w * h), 5);
    std::vector<float> separate(in.size());
    // This call must come first, because the next one overwrites both input and guide. Exact
    // equality holds only if no result depends on a pixel that has already been replaced.
    ASSERT_TRUE(PatchRangeFilterPlane(in, separate, in, w, h, 1.0f, 0.3f, 2, 2));
    ASSERT_TRUE(PatchRangeFilterPlane(in, in, in, w, h, 1.0f, 0.3f, 2, 2));
    EXPECT_EQ(in, separate);
}

TEST(PatchRangeFilterPlane, EmptyAndHostileSizes)
{
    std::vector<float> none;
    EXPECT_TRUE(PatchRangeFilterPlane(none, none, none, 0, 5, 1, 1, 1, 1));
    std::vector<float> small(10, 1.0f), out(10, 2.0f);
    // 4 * 4 needs 16 values and only 10 are there.
    EXPECT_FALSE(PatchRangeFilterPlane(small, out, small, 4, 4, 1, 1, 1, 1));
    EXPECT_FALSE(PatchRangeFilterPlane(small, out, small, -2, 5, 1, 1, 1, 1));
    EXPECT_EQ(out, std::vector<float>(10, 2.0f));
}

TEST(PatchRangeFilterPlane, NaNGuideGivesFiniteWeights)
{
    int const w = 8, h = 8;
    std::vector<float> in(64, 0.5f), guide(64, 0.1f), out(64);
    // Index 27 is column 3 of row 3, well inside the picture. One NaN weight would turn a whole
    // weighted sum into NaN, and ASSERT_NEAR fails on NaN.
    guide[27] = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(PatchRangeFilterPlane(in, out, guide, w, h, 1.0f, 0.1f, 1, 1));
    for (float v : out)
        ASSERT_NEAR(v, 0.5f, 1e-5f);
}

TEST(PatchRangeFilterRgb, AreasMustAgree)
{
    auto a = rawtest::MakeBuffer(IntRect(0, 0, 100, 80), 4);
    auto b = rawtest::MakeBuffer(IntRect(0, 0, 100, 81), 4);
    rawtest::AtF(a, 5, 5, 0) = 0.5f;
    EXPECT_FALSE(PatchRangeFilterRgb(a, b, 1, 1, 1.0f, 0.1f));
    // Same area as the first buffer, but with another sample size.
    auto b16 = rawtest::MakeBuffer(IntRect(0, 0, 100, 80), 2);
    EXPECT_FALSE(PatchRangeFilterRgb(a, b16, 1, 1, 1.0f, 0.1f));
    EXPECT_EQ(rawtest::AtF(a, 5, 5, 0), 0.5f);
}

TEST(PatchRangeFilterRgb, ConstantChannelsStayConstant)
{
    // The area does not start at zero, so mixing up image coordinates and buffer offsets would
    // show. Each channel has its own constant, so swapped channels would too.
    IntRect const area(2, 3, 2 + 14, 3 + 11);
    auto a = rawtest::MakeBuffer(area, 4);
    auto g = rawtest::MakeBuffer(area, 4);
    auto noise = Noise(size_t(14 * 11 * 3), 9);
    size_t k = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                rawtest::AtF(a, x, y, c) = 0.1f * float(c + 1);
                rawtest::AtF(g, x, y, c) = noise[k++];
            }
    ASSERT_TRUE(PatchRangeFilterRgb(a, g, 2, 2, 1.0f, 0.2f));
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(rawtest::AtF(a, x, y, c), 0.1f * float(c + 1), 1e-5f);
}

TEST(FillExponentialDecay, Values)
{
    std::vector<float> t(5);
    // Entry i is exp(-i / 2), and the last entry is also the return value. A count of zero returns
    // the third argument instead, and an empty vector is grown to the count.
    float const last = FillExponentialDecay(t, 5, 2.0f);
    float const expected[5] = {1.0f, std::exp(-0.5f), std::exp(-1.0f), std::exp(-1.5f), std::exp(-2.0f)};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(t[size_t(i)], expected[i]);
    EXPECT_FLOAT_EQ(last, std::exp(-2.0f));
    EXPECT_EQ(FillExponentialDecay(t, 0, 3.5f), 3.5f);
    std::vector<float> one;
    EXPECT_EQ(FillExponentialDecay(one, 1, 2.0f), 1.0f);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], 1.0f);
}

}  // namespace
