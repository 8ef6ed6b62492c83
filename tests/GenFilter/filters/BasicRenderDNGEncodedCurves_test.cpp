// Encoding and decoding tables with cubic toes, and curves moved between the
// encoded and the linear scale.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "BasicRenderDNG.h"

namespace
{

constexpr uint32_t kN = 65536;

// Two curves of 1025 points lie one after the other, the second starting at index 1025. Dividing
// by 1024 puts the last point of each exactly at 1.
std::vector<float> IdentityCurvePair()
{
    std::vector<float> pair(2050);
    for (int i = 0; i < 1025; ++i)
        pair[std::size_t(i)] = pair[std::size_t(1025 + i)] = float(i) / 1024.0f;
    return pair;
}

// The toe replaces the power curve below the knee. kneeValue is knee^(1/gamma) and kneeSlope is
// the derivative there, kneeValue / (gamma * knee), so value and slope both match where the two
// parts join.
struct Toe
{
    float gamma;
    float knee;
    float kneeValue;
    float kneeSlope;
};

// The knees and slopes of the two gamma toes.
Toe const kToes[] = {{1.8f, 0.0008211879f, 0.01931085f, 13.064306f}, {2.2f, 0.003480073f, 0.076302744f, 9.966189f}};

}  // namespace

TEST(SolveCubicToe, SolvesTheToeSystemsAtTheirScale)
{
    for (Toe const& toe : kToes)
    {
        float const x1 = toe.knee;
        // The rows state the cubic's value at 0, its value at the knee, its slope at 0 and its
        // slope at the knee. For the smaller knee x1^3 is only about 5.5e-10, so a solver that
        // judged singularity by a fixed absolute size could refuse this valid system.
        float const matrix[16] = {1, 0, 0, 0, 1, x1, x1 * x1, x1 * x1 * x1, 0, 1, 0, 0, 0, 1, 2 * x1, 3 * x1 * x1};
        float const rhs[4] = {0.0f, toe.kneeValue, 32.0f, toe.kneeSlope};
        float c[4];
        ASSERT_TRUE(BasicRenderDNG::SolveCubicToe(matrix, rhs, c));
        double const x = x1;
        EXPECT_NEAR(c[0], 0.0f, 1e-9f);
        EXPECT_FLOAT_EQ(c[1], 32.0f);
        EXPECT_NEAR(c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x, toe.kneeValue, 1e-6);
        EXPECT_NEAR(c[1] + 2 * c[2] * x + 3 * c[3] * x * x, toe.kneeSlope, 1e-3);
    }
}

TEST(SolveCubicToe, RefusesSingularSystems)
{
    float const rhs[4] = {1, 2, 3, 4};
    // The nines are markers: reading 0 after a refusal shows that the solver clears the first
    // coefficient and does not leave the caller's value.
    float c[4] = {9, 9, 9, 9};
    float const twoEqualRows[16] = {1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_FALSE(BasicRenderDNG::SolveCubicToe(twoEqualRows, rhs, c));
    EXPECT_EQ(c[0], 0.0f);
    // The third column is zero, so no equation restrains c[2] and there is no unique solution.
    float const zeroColumn[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(BasicRenderDNG::SolveCubicToe(zeroColumn, rhs, c));
    // A well-scaled regular system is solved.
    float const diagonal[16] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1e-8f, 0, 0, 0, 0, 1};
    // The pivot of 1e-8 is small but valid: c[2] = 3 / 1e-8 = 3e8. Smallness alone must not count
    // as singular.
    ASSERT_TRUE(BasicRenderDNG::SolveCubicToe(diagonal, rhs, c));
    EXPECT_FLOAT_EQ(c[0], 0.5f);
    EXPECT_FLOAT_EQ(c[1], 0.5f);
    EXPECT_FLOAT_EQ(c[2], 3e8f);
    EXPECT_FLOAT_EQ(c[3], 4.0f);
}

TEST(BuildGammaTables, EncodingIsContinuousAtTheKneeWithSlope32AtBlack)
{
    using Builder = void (*)(std::vector<int>&, std::vector<int>&, uint32_t);
    Builder const builders[] = {&BasicRenderDNG::BuildGamma18Tables, &BasicRenderDNG::BuildGamma22Tables};
    for (int t = 0; t < 2; ++t)
    {
        Toe const& toe = kToes[t];
        std::vector<int> E, D;
        builders[t](E, D, kN);
        ASSERT_EQ(E.size(), kN);
        ASSERT_EQ(D.size(), kN);
        EXPECT_EQ(E[0], 0);
        // The exact step is 32 codes, but the toe bends down at once and the result is cut to an
        // integer, so 31 is also right.
        EXPECT_TRUE(E[1] == 31 || E[1] == 32) << E[1];  // slope 32 at black
        EXPECT_EQ(E[kN - 1], int(kN - 1));
        for (uint32_t i = 1; i < kN; ++i)
            ASSERT_GE(E[i], E[i - 1]) << i;
        // At the knee the toe meets the power curve.
        uint32_t const knee = uint32_t(toe.knee * float(kN - 1));
        for (uint32_t i = knee; i <= knee + 1; ++i)
        {
            float const x = float(i) / float(kN - 1);
            EXPECT_NEAR(E[i], std::floor(std::pow(x, 1.0f / toe.gamma) * float(kN - 1)), 1.0f) << i;
        }
        // Decoding: the power law from y1 on, an increasing searched inverse below.
        for (uint32_t j = 0; j < kN; ++j)
        {
            float const x = float(j) / float(kN - 1);
            if (x >= toe.kneeValue)
            {
                ASSERT_EQ(D[j], int(std::floor(std::pow(x, toe.gamma) * float(kN - 1)))) << j;
            }
            else if (j > 0)
            {
                // Equal neighbours are allowed. The toe's slope falls from 32 to about 13 or 10 at
                // the knee, so many encoded codes share one linear index. The same steepness gives
                // each linear index its own code, which lets the round trip below return to within
                // 1.
                ASSERT_GE(D[j], D[j - 1]) << j;
            }
        }
        // The toe decodes back to where it was encoded.
        for (uint32_t i = 20; i < knee; i += 5)
            EXPECT_NEAR(D[std::size_t(E[i])], int(i), 1) << i;
    }
}

TEST(BuildEncodedCurveLuts, IdentityCurvesGiveTheSrgbCoding)
{
    std::vector<float> P, Q;
    BasicRenderDNG::BuildEncodedCurveLuts(1000, P, Q, kN, IdentityCurvePair());
    ASSERT_EQ(P.size(), kN);
    ASSERT_EQ(Q.size(), kN);
    // The tolerance of 3e-5 is about two steps of 1/65535, which leaves room for integer table
    // entries.
    for (uint32_t i = 0; i < kN; i += 97)
    {
        double const x = double(i) / double(kN - 1);
        double const encoded = x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
        double const decoded = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(P[i], encoded, 3e-5) << i;
        EXPECT_NEAR(Q[i], decoded, 3e-5) << i;
    }
}

TEST(BuildEncodedCurveLuts, OtherSpacesTakeTheGamma22Tables)
{
    std::vector<float> const curves = IdentityCurvePair();
    std::vector<float> P1, Q1, P2, Q2, P3, Q3;
    // 1001 and 4711 must give identical tables, while 1003 takes gamma 1.8. Near x = 0.5 the two
    // gammas encode to about 0.730 and 0.680, far more than the tolerance apart.
    BasicRenderDNG::BuildEncodedCurveLuts(1001, P1, Q1, kN, curves);
    BasicRenderDNG::BuildEncodedCurveLuts(4711, P2, Q2, kN, curves);
    BasicRenderDNG::BuildEncodedCurveLuts(1003, P3, Q3, kN, curves);
    EXPECT_EQ(P1, P2);
    EXPECT_EQ(Q1, Q2);
    EXPECT_NE(P1, P3);
    EXPECT_NEAR(P1[32768], std::pow(32768.0f / 65535.0f, 1.0f / 2.2f), 3e-5f);
    EXPECT_NEAR(P3[32768], std::pow(32768.0f / 65535.0f, 1.0f / 1.8f), 3e-5f);
}

TEST(BuildEncodedCurveLuts, AppliesTheCurvesOnTheEncodedScale)
{
    // A = halving, B = squaring: P(x) = encode(x / 2), Q(x) = decode(x)^2.
    std::vector<float> curves(2050);
    for (int i = 0; i < 1025; ++i)
    {
        float const u = float(i) / 1024.0f;
        curves[std::size_t(i)] = u / 2.0f;
        curves[std::size_t(1025 + i)] = u * u;
    }
    // A size other than the shared one builds its own tables.
    uint32_t const n = 4096;
    std::vector<float> P, Q;
    BasicRenderDNG::BuildEncodedCurveLuts(1003, P, Q, n, curves);
    // Starting at 64 puts x / 2 at about 0.0078, beyond the knee of 0.00082, so P can be compared
    // with the plain power law. The tolerance is wider because one table step is now about 2.4e-4.
    for (uint32_t i = 64; i < n; i += 64)
    {
        float const x = float(i) / float(n - 1);
        EXPECT_NEAR(P[i], std::pow(x / 2.0f, 1.0f / 1.8f), 2e-3f) << i;
        float const decoded = std::pow(x, 1.8f);
        EXPECT_NEAR(Q[i], decoded * decoded, 2e-3f) << i;
    }
}

TEST(BuildEncodedCurveLuts, RefusesAShortCurvePair)
{
    std::vector<float> P, Q;
    // 1025 values make one curve where two are needed. The same short pair is accepted when n is
    // 0, so the test for an empty table must come before the length check.
    std::vector<float> const shortPair(1025, 0.5f);
    EXPECT_THROW(BasicRenderDNG::BuildEncodedCurveLuts(1000, P, Q, kN, shortPair), std::invalid_argument);
    // Nothing to build for n = 0.
    EXPECT_NO_THROW(BasicRenderDNG::BuildEncodedCurveLuts(1000, P, Q, 0, shortPair));
    EXPECT_TRUE(P.empty());
}
