/*
 * Checks lattice noise and its octave sum against values worked out from the field's own tables,
 * which pins down the table contents, the hashing, the fitting of cells to a period and the
 * clamping. RawValue gives the noise before clamping and Value the clamped result. The octave test
 * rebuilds the sum from LatticeNoise and then holds the batch call to the single one.
 */
#include "FBMField.h"
#include "NoiseField.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

NoiseField<float> field(int seed, float cell = 8.0f, float amplitude = 0.3f)
{
    return NoiseField<float>(seed, false, Vector2<int>(0, 0), true, Vector2<float>(cell, cell), amplitude, 1.0f);
}

} // namespace

TEST(NoiseField, SameSeedSameValuesAndAnotherSeedAnotherPattern)
{
    const NoiseField<float> a = field(17);
    const NoiseField<float> b = field(17);
    const NoiseField<float> c = field(18);
    int differing = 0;
    for (int y = -20; y < 20; y += 3)
        for (int x = -20; x < 20; x += 3) {
            // The fractions keep the points off the lattice, where only the constant term counts.
            const Vector2<float> p(float(x) + 0.37f, float(y) + 0.61f);
            EXPECT_EQ(a.Value(p), b.Value(p));
            differing += a.Value(p) != c.Value(p) ? 1 : 0;
        }
    // The loops visit 14 by 14 points, 196 in all, so some may agree by chance.
    EXPECT_GT(differing, 150);
}

TEST(NoiseField, GradientTableIsAShuffleOfEvenSteps)
{
    const float A = 0.25f;
    const NoiseField<float> f = field(5, 8.0f, A);
    ASSERT_EQ(f.gradientCount, 258);
    std::vector<float> values(f.gradients.get(), f.gradients.get() + 258);
    // Sorting removes the shuffle, leaving even steps from -1.2 A to 1.2 A: with A = 0.25 from
    // -0.3 to 0.3.
    std::sort(values.begin(), values.end());
    for (int i = 0; i < 258; ++i)
        EXPECT_NEAR(values[size_t(i)], 1.2f * (2.0f * A * float(i) / 257.0f - A), 1e-6f);
    // The index stays within 0 to 255, so even two entries further on is still inside the table of
    // 258.
    for (int i = 0; i < NoiseField<float>::kTableSize; ++i)
        EXPECT_EQ(f.gradientIndex[i], f.permutation[i] % 256);
}

TEST(NoiseField, LatticePointGivesHalfTheConstantTerm)
{
    const NoiseField<float> f = field(3, 4.0f);
    for (int i : {0, 1, 7, -3}) {
        for (int j : {0, 2, -5}) {
            // The mask wraps negative cells into the table: -3 & 4095 is 4093. The row is then
            // mixed in by exclusive or before the second lookup.
            const int a = f.permutation[i & 4095];
            const int g = f.gradientIndex[(a ^ (j & 4095)) & 4095];
            EXPECT_FLOAT_EQ(f.RawValue(Vector2<int>(i * 4, j * 4)), 0.5f * f.gradients[size_t(g)]);
        }
    }
}

TEST(NoiseField, ClampedValuesStayInsideTheAmplitudeWhileRawOnesMayNot)
{
    const float A = 0.1f;
    const NoiseField<float> f = field(11, 6.0f, A);
    float rawMax = 0.0f;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const Vector2<float> p(x * 0.7f, y * 0.9f);
            EXPECT_LE(std::fabs(f.Value(p)), A);
            rawMax = std::max(rawMax, std::fabs(f.RawValue(p)));
        }
    // Shows that the clamp had something to do; otherwise the bound above would hold without it.
    EXPECT_GT(rawMax, A);
}

TEST(NoiseField, PeriodicPatternRepeatsWithTheCellFittedToThePeriod)
{
    const NoiseField<float> f(9, true, Vector2<int>(100, 64), true, Vector2<float>(30.0f, 30.0f), 1.0f, 1.0f);
    // The cell size is changed so that whole cells fill the period: 100 / 30 gives 3 cells of
    // 33.33, and 64 / 30 gives 2 cells of 32.
    EXPECT_EQ(f.periodCellsX, 3);
    EXPECT_EQ(f.periodCellsY, 2);
    EXPECT_FLOAT_EQ(f.cellX, 100.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.cellY, 32.0f);
    for (int y = 0; y < 64; y += 5)
        for (int x = 0; x < 100; x += 7)
            EXPECT_NEAR(f.RawValue(Vector2<int>(x, y)), f.RawValue(Vector2<int>(x + 100, y - 64)), 1e-5f);
}

TEST(NoiseField, NegativeCoordinatesJoinTheCellOnTheOtherSide)
{
    // Truncation instead of floor would pick the wrong cell left of 0 and
    // break the field there.
    const NoiseField<float> f = field(21, 10.0f);
    for (float y : {-13.3f, 0.4f, 27.1f})
        EXPECT_NEAR(f.RawValue(Vector2<float>(-0.001f, y)), f.RawValue(Vector2<float>(0.001f, y)), 1e-3f);
    for (float x : {-13.3f, 4.4f})
        EXPECT_NEAR(f.RawValue(Vector2<float>(x, -0.001f)), f.RawValue(Vector2<float>(x, 0.001f)), 1e-3f);
}

TEST(FBMField, OctaveSumDoublesTheFrequencyPerOctave)
{
    FBMField<float> f(4, false, Vector2<int>(0, 0), true, Vector2<float>(16.0f, 16.0f), 0.2f, 1.0f);
    const float weights[2] = {0.6f, 0.4f};
    const Vector2<float> offsets[2] = {Vector2<float>(0.0f, 0.0f), Vector2<float>(23.1f, 32.3f)};
    f.SetOctaves(2, weights, offsets, 0.65f);
    for (float x : {3.5f, 40.25f, -7.0f}) {
        const float y = 11.75f;
        const float q = x / 16.0f;
        const float r = y / 16.0f;
        // The offset is added after doubling. For x = 3.5, q is 0.21875 and the second octave is
        // read at 23.1 + 0.4375 = 23.5375.
        const float expected = 0.6f * f.LatticeNoise(q, r, 1, 1) + 0.4f * f.LatticeNoise(23.1f + 2 * q, 32.3f + 2 * r, 1, 1);
        EXPECT_NEAR(f.OctaveSum(x, y), expected, 1e-6f);
        EXPECT_FLOAT_EQ(f.Value(Vector2<float>(x, y)), f.Clamp(expected));
    }
    const int xs[4] = {0, 5, -9, 300};
    const int ys[4] = {1, -2, 77, 8};
    float out[4];
    // The batch of four must match the single call exactly, negative coordinates included.
    f.Values4(xs, ys, out);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], f.Value(Vector2<int>(xs[i], ys[i])));
}
