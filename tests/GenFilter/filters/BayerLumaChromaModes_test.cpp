#include "BayerLumaChroma.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BFImageBuffer.h"
#include "DemosaicTestMosaics.h"

namespace {

using namespace demosaictest;

}  // namespace

// The energy (-1) and homogeneity (-3) weight modes: on a flat field every
// chroma estimate is 0, whatever the weights; on smooth colours they stay
// as close as the production weights (-2) and the fixed ones.
TEST(LumaChromaWeightModes, FlatAndSmoothFieldsInEveryMode)
{
    ChromaFilterBank const bank = ChromaFilterBank::production();
    for (float mode : {-1.0f, -2.0f, -3.0f, 0.0f})
    {
        BFImageBuffer flat = Mosaic(IntRect(0, 0, 40, 40), kRGGB, [](int, int, int) { return uint16_t(20000); });
        ASSERT_TRUE(LumaChromaDemosaicBlock(flat, kRGGB, 0, 1, mode, bank)) << mode;
        for (int y = 6; y < 34; ++y)
            for (int x = 6; x < 34; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(*TypedSample<uint16_t>(flat, x, y, c), 20000, 1) << mode;

        BFImageBuffer smooth = Mosaic(IntRect(0, 0, 64, 48), kRGGB, SmoothColours);
        ASSERT_TRUE(LumaChromaDemosaicBlock(smooth, kRGGB, 0, 1, mode, bank)) << mode;
        double worst = 0;
        for (int y = 8; y < 40; ++y)
            for (int x = 8; x < 56; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::fabs(*TypedSample<uint16_t>(smooth, x, y, c) -
                                                      double(SmoothColours(x, y, c))));
        EXPECT_LT(worst, 60.0) << mode;
    }
}

// Triples by the demultiplexing table, times 6400 and truncated.
TEST(LumaChromaWeightModes, TriplesFollowTheTable)
{
    // A 2 x 2 RGGB cell at (0, 0): red, green (red row), green, blue.
    std::vector<float> const M{1.0f, 2.0f, 3.0f, 4.0f}, C1{0.5f, 0.25f, 0.5f, 0.5f}, C2h{0.1f, 0.2f, 0.3f, 0.4f},
        C2v{0.05f, 0.15f, 0.25f, 0.35f};
    std::vector<int32_t> h, v;
    BuildLumaChromaTriples(M, C1, C2h, C2v, kRGGB, IntRect(0, 0, 2, 2), h, v);
    // Red: (M - C1 - 2 C2, -C1, -C2).
    EXPECT_EQ(h[0], int32_t((1.0f - 0.5f - 0.2f) * 6400.0f));
    EXPECT_EQ(h[1], -3200);
    EXPECT_EQ(h[2], int32_t(-0.1f * 6400.0f));
    EXPECT_EQ(v[0], int32_t((1.0f - 0.5f - 0.1f) * 6400.0f));
    // Green in a red row: (M - C1, C1, C2h) and (M - C1, C1, -C2v).
    EXPECT_EQ(h[3], int32_t(1.75f * 6400.0f));
    EXPECT_EQ(h[5], int32_t(0.2f * 6400.0f));
    EXPECT_EQ(v[5], int32_t(-0.15f * 6400.0f));
    // Green in a blue row: (M - C1, C1, -C2h) and (M - C1, C1, C2v).
    EXPECT_EQ(h[8], int32_t(-0.3f * 6400.0f));
    EXPECT_EQ(v[8], int32_t(0.25f * 6400.0f));
    // Blue: (M - C1 - 2 C2, -C1, C2).
    EXPECT_EQ(h[11], int32_t(0.4f * 6400.0f));
    // A code outside 0-2 gives zero triples.
    BuildLumaChromaTriples(M, C1, C2h, C2v, {{3, 3}, {3, 3}}, IntRect(0, 0, 2, 2), h, v);
    for (int32_t t : h)
        EXPECT_EQ(t, 0);
}

// Where the vertical candidate varies and the horizontal one does not, the
// horizontal one has the more homogeneous neighbourhood: weight 1; the other
// way round 0; equal candidates tie at 0.5.
TEST(LumaChromaWeightModes, HomogeneityWeightsPickTheSmootherCandidate)
{
    int const w = 9, h = 9;
    std::vector<int32_t> smooth(size_t(w * h) * 3, 1000), rough(size_t(w * h) * 3);
    for (size_t i = 0; i < rough.size(); ++i)
        rough[i] = int32_t(i * 7919 % 5000);
    std::vector<float> E(size_t(w * h), -1.0f);
    ComputeHomogeneityWeights(smooth, rough, w, h, E);
    EXPECT_EQ(E[size_t(4 * w + 4)], 1.0f);
    ComputeHomogeneityWeights(rough, smooth, w, h, E);
    EXPECT_EQ(E[size_t(4 * w + 4)], 0.0f);
    ComputeHomogeneityWeights(smooth, smooth, w, h, E);
    for (float e : E)
        EXPECT_EQ(e, 0.5f);
}
