/*
 * Checks a lattice noise generator by reading its weights, permutation and gradient tables
 * directly and by comparing the rows it writes. The tests get a seeded instance from one helper,
 * which shuffles the lattice before initializing the octaves. Expected values are worked out by
 * hand or taken from the instance's own tables, so there is no stored reference data.
 */
#include "GrainNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// An octave count of 0 asks for the automatic choice, which depends on the persistence: 0.5 gives
// five octaves, 0.3 gives three.
std::unique_ptr<GrainNoise> makeNoise(int seed, int octaves, float period, float persistence = 0.5f)
{
    auto noise = std::make_unique<GrainNoise>();
    noise->shuffleLattice(seed);
    noise->initialize(seed, octaves, period, period, 1.0f, persistence, 1.0f, 1.0f);
    return noise;
}

}  // namespace

TEST(GrainNoise, OctaveWeightsHalveAndAreScaledBy133)
{
    auto const noise = makeNoise(7, 0, 3.0f);
    ASSERT_EQ(noise->octaveCount, 5);
    // Raw weights 1, 1/2, 1/4, 1/8, 1/16 sum to 31/16, so the first share is 16/31. The last, 1/31
    // = 0.032, just stays above the 0.03 limit.
    float const expected[5] = {16.0f / 31, 8.0f / 31, 4.0f / 31, 2.0f / 31, 1.0f / 31};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(noise->weights[k], expected[k] * 1.33f, 1e-6f) << k;
}

TEST(GrainNoise, AutomaticCountStopsBeforeTheFirstWeakOctave)
{
    // Persistence 0.3: raw weights 1, 0.3, 0.09, 0.027, 0.0081 over their sum
    // 1.4251 give 0.0189 for the fourth, below 0.03.
    auto noise = makeNoise(7, 0, 3.0f, 0.3f);
    ASSERT_EQ(noise->octaveCount, 3);
    // The kept weights are normalised again over their own sum, 1 + 0.3 + 0.09 = 1.39, not over
    // 1.4251.
    EXPECT_NEAR(noise->weights[0], 1.0f / 1.39f * 1.33f, 1e-6f);
    EXPECT_NEAR(noise->weights[2], 0.09f / 1.39f * 1.33f, 1e-6f);
    // An explicit count wins, but never beyond the five octaves held.
    noise = makeNoise(7, 9, 3.0f, 0.3f);
    EXPECT_EQ(noise->octaveCount, 5);
}

TEST(GrainNoise, LatticePointsGiveTheConstantTerm)
{
    // One octave of period 4: pixel (8, 4) lies on lattice point (2, 1),
    // where both offsets are 0 and only the constant term remains.
    auto const noise = makeNoise(11, 1, 4.0f);
    std::vector<float> row(1);
    noise->fillRow(8, 4, row);
    // The column index goes through the permutation first, then the row index is XORed in.
    int const h = noise->gradientIndex[noise->permutation[2] ^ 1];
    EXPECT_FLOAT_EQ(row[0], std::fmax(-1.0f, std::fmin(1.0f, 1.33f * noise->constant[h])));
}

TEST(GrainNoise, RowsAreTheSameWhereverTheyStart)
{
    auto const noise = makeNoise(3, 0, 2.7f);
    // Pixel 123 at period 2.7 lies inside a lattice cell (123 / 2.7 is about 45.6), so the part
    // does not start on a lattice point.
    std::vector<float> whole(300), part(41);
    std::vector<float> hue(300), sat(300), bright(300), partHue(41), partSat(41), partBright(41);
    for (int row : {0, 17, 999})
    {
        noise->fillRow(0, row, whole);
        noise->fillRow(123, row, part);
        noise->fillColorRow(0, row, hue, sat, bright);
        noise->fillColorRow(123, row, partHue, partSat, partBright);
        for (int i = 0; i < 41; ++i)
        {
            EXPECT_EQ(part[i], whole[123 + i]);
            EXPECT_EQ(partBright[i], bright[123 + i]);
            EXPECT_EQ(partHue[i], hue[123 + i]);
        }
        for (float v : whole)
            EXPECT_LE(std::fabs(v), 1.0f);
    }
    EXPECT_NE(hue, sat);
}

TEST(GrainNoise, NoOctavesGiveSilence)
{
    auto noise = makeNoise(3, 0, 2.7f, 0.0f);
    // Set by hand, because initialize takes 0 as automatic. The fives in the row prove that zeros
    // are written.
    noise->octaveCount = 0;
    std::vector<float> row(10, 5.0f);
    noise->fillRow(0, 0, row);
    EXPECT_EQ(row, std::vector<float>(10, 0.0f));
}
