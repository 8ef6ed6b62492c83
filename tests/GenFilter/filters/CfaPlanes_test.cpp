/*
 * Checks the splitting of a colour filter mosaic into separate planes and the noise estimate for
 * one channel. The mosaic samples sit in channel 0 of the buffer, and a small repeating pattern
 * says which plane each position belongs to.
 */
#include "CfaPlanes.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "RawTestBuffers.h"

namespace {

TEST(SplitCfaPlanes, SamplesGoToTheirPlanesAndGapsAreMeans)
{
    auto mosaic = rawtest::MakeRgb16(6, 1);
    int const row[6] = {10, 100, 30, 300, 50, 500};
    for (int x = 0; x < 6; ++x)
        rawtest::At16(mosaic, x, 0, 0) = uint16_t(row[x]);
    std::vector<BFImageBuffer> p;
    for (int k = 0; k < 4; ++k)
        p.push_back(rawtest::MakeBuffer(IntRect(0, 0, 6, 1), 2, 1));
    SplitCfaPlanes(mosaic, p[0], p[1], p[2], p[3], {{0, 1}, {1, 2}});
    // Red samples lie at even columns, so column 1 becomes (10 + 30) / 2 = 20. Column 5 has a
    // neighbour on one side only and copies its 50, as green does at column 0.
    int const red[6] = {10, 20, 30, 40, 50, 50};
    int const green[6] = {100, 100, 200, 300, 400, 500};
    for (int x = 0; x < 6; ++x)
    {
        EXPECT_EQ(rawtest::At16(p[0], x, 0, 0), red[x]) << x;
        EXPECT_EQ(rawtest::At16(p[1], x, 0, 0), green[x]) << x;
    }
}

TEST(SplitCfaPlanes, RefusesPlanesThatDoNotCoverTheMosaic)
{
    auto mosaic = rawtest::MakeRgb16(6, 4);
    auto small = rawtest::MakeBuffer(IntRect(0, 0, 6, 3), 2, 1);
    auto ok = rawtest::MakeBuffer(IntRect(0, 0, 6, 4), 2, 1);
    EXPECT_THROW(SplitCfaPlanes(mosaic, ok, ok, small, ok, {{0, 1}, {1, 2}}), std::invalid_argument);
    // All planes fit here, so the refusal comes from the pattern, whose second row is shorter than
    // its first.
    EXPECT_THROW(SplitCfaPlanes(mosaic, ok, ok, ok, ok, {{0, 1}, {1}}), std::invalid_argument);
}

TEST(CfaChannelNoise, FlatMosaicHasNoDeviation)
{
    auto m = rawtest::MakeRgb16(30, 30);
    rawtest::Fill16(m, {777, 0, 0});
    // Starting at -1 shows that the function sets the level even when it finds no deviation.
    float level = -1.0f;
    EXPECT_EQ(CfaChannelNoise(m, 1, {{0, 1}, {1, 2}}, 6, level, 0.03f), 0.0f);
    EXPECT_EQ(level, 1.0f);
}

}  // namespace
