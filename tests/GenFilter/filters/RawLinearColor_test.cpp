/*
 * Checks the raw colour steps on tiny buffers whose results can be worked out by hand.
 * ConvertRawColorLinear rewrites a buffer in place through a 3 by 4 matrix. ExtractCfaPlanes
 * splits a mosaic into four planes, and CombineCfaPlanes turns four planes into RGB through a
 * matrix of the same shape. The two plane steps are tested apart, each on its own input, so a
 * failure points at one of them.
 */
#include "RawLinearColor.h"

#include <gtest/gtest.h>

#include "RawTestBuffers.h"

namespace {

using rawtest::Pixel16;
using rawtest::Rgb;

// Three rows of four coefficients, one row per output channel.
std::array<float, 12> const kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

TEST(ConvertRawColorLinear, IdentityPassesValuesUpToTheKnee)
{
    auto b = rawtest::MakeRgb16(4, 1);
    rawtest::SetPixel16(b, 0, 0, {0, 100, 1000});
    rawtest::SetPixel16(b, 1, 0, {30000, 50000, 64224});  // 64224 < 0.98 full scale
    rawtest::SetPixel16(b, 2, 0, {65535, 65535, 65535});
    // 65000 lies above the knee, so only its bounds are checked: strictly between 64224 and full
    // scale.
    rawtest::SetPixel16(b, 3, 0, {65000, 65000, 65000});
    ConvertRawColorLinear({}, b, {1, 1, 1}, kIdentity, 0.0f);
    EXPECT_EQ(Pixel16(b, 0, 0), (Rgb{0, 100, 1000}));
    Rgb const p = Pixel16(b, 1, 0);
    EXPECT_NEAR(p[0], 30000, 1);
    EXPECT_NEAR(p[1], 50000, 1);
    EXPECT_NEAR(p[2], 64224, 1);
    EXPECT_EQ(Pixel16(b, 2, 0), (Rgb{65535, 65535, 65535}));
    EXPECT_LT(Pixel16(b, 3, 0)[0], 65535);
    EXPECT_GT(Pixel16(b, 3, 0)[0], 64224);
}

TEST(ConvertRawColorLinear, NegativeSumsBecomeZero)
{
    // Channel 0 becomes 1000 - 2 * 2000 = -3000, which must clamp to 0 and not wrap to a large
    // unsigned value.
    std::array<float, 12> const m = {1, -2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    auto b = rawtest::MakeRgb16(1, 1);
    rawtest::Fill16(b, {1000, 2000, 3000});
    ConvertRawColorLinear({}, b, {1, 1, 1}, m, 0.0f);
    EXPECT_EQ(Pixel16(b, 0, 0)[0], 0);
}

CfaPattern EightRowPattern()
{
    CfaPattern p(8, std::vector<int32_t>(8));
    // Repeats a 2 by 2 tile of 0, 1 over 2, 3, so all four plane numbers occur; y = 3, x = 2 gives
    // 1 * 2 + 0 = 2.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p[size_t(y)][size_t(x)] = (y % 2) * 2 + (x % 2);
    return p;
}

TEST(ExtractCfaPlanes, RefusesOtherPatternsAndSampleSizes)
{
    auto mosaic = rawtest::MakeRgb16(8, 8);
    rawtest::Fill16(mosaic, {500, 0, 0});
    std::vector<BFImageBuffer> planes;
    for (int k = 0; k < 4; ++k)
    {
        planes.push_back(rawtest::MakeBuffer(IntRect(0, 0, 8, 8), 2, 1));
        // Marker value: it must survive the three refused calls, which shows that a refusal does
        // not overwrite this sample.
        rawtest::At16(planes.back(), 3, 3, 0) = 7;
    }
    CfaPattern const six(6, std::vector<int32_t>(6, 1));
    EXPECT_FALSE(ExtractCfaPlanes({}, mosaic, planes[0], planes[1], planes[2], planes[3], six));
    auto mosaic8 = rawtest::MakeBuffer(IntRect(0, 0, 8, 8), 1);
    EXPECT_FALSE(ExtractCfaPlanes({}, mosaic8, planes[0], planes[1], planes[2], planes[3], EightRowPattern()));
    auto small = rawtest::MakeBuffer(IntRect(0, 0, 4, 8), 2, 1);
    EXPECT_FALSE(ExtractCfaPlanes({}, mosaic, small, planes[1], planes[2], planes[3], EightRowPattern()));
    for (auto const& p : planes)
        EXPECT_EQ(rawtest::At16(p, 3, 3, 0), 7);
}

TEST(ExtractCfaPlanes, FlatMosaicGivesFlatPlanes)
{
    auto mosaic = rawtest::MakeRgb16(16, 16);
    // Only channel 0 carries the mosaic; mixing in the zeros of channels 1 or 2 would pull the
    // planes below 1234.
    rawtest::Fill16(mosaic, {1234, 0, 0});
    std::vector<BFImageBuffer> planes;
    for (int k = 0; k < 4; ++k)
        planes.push_back(rawtest::MakeBuffer(IntRect(0, 0, 16, 16), 2, 1));
    ASSERT_TRUE(ExtractCfaPlanes({}, mosaic, planes[0], planes[1], planes[2], planes[3], EightRowPattern()));
    for (auto const& p : planes)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(rawtest::At16(p, x, y, 0), 1234) << x << ", " << y;
}

TEST(CombineCfaPlanes, LimitsPlanesAndAppliesTheMatrix)
{
    std::vector<BFImageBuffer> planes;
    int const values[4] = {1000, 2000, 3000, 60000};
    for (int k = 0; k < 4; ++k)
    {
        planes.push_back(rawtest::MakeBuffer(IntRect(0, 0, 2, 2), 2, 1));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                rawtest::At16(planes.back(), x, y, 0) = uint16_t(values[k]);
    }
    // The second channel is 0.5 * 2000 + 0.5 * 32767.5 = 17383.75, stored as 17383. The third is
    // 3000 - 32767.5, which is negative and becomes 0.
    std::array<float, 12> const m = {1, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0, 0, 1, -1};
    auto out = rawtest::MakeRgb16(2, 2);
    CombineCfaPlanes({}, planes[0], planes[1], planes[2], planes[3], out, {1, 1, 1, 0.5f}, m);
    // The fourth plane is limited to 32767.5.
    EXPECT_EQ(Pixel16(out, 1, 1), (Rgb{1000, 17383, 0}));

    // One-byte output is not filled: plane 0 holds 1000, yet channel 0 still reads 0.
    auto out8 = rawtest::MakeBuffer(IntRect(0, 0, 2, 2), 1);
    CombineCfaPlanes({}, planes[0], planes[1], planes[2], planes[3], out8, {1, 1, 1, 1}, m);
    EXPECT_EQ(rawtest::At8(out8, 1, 1, 0), 0);
}

}  // namespace
