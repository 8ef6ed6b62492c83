/*
 * Checks the real roots of a x^3 + b x^2 + c x + d. The solver returns how many distinct roots it
 * found and writes them to three output arguments, so repeated roots are counted once. Fixed
 * equations cover the special cases, and seeded random ones are built from known roots and must
 * give them back.
 */
#include "SolveCubic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Returns the roots in ascending order, since the solver's own order differs. The count is passed
// out as it came, but clamped to 0 .. 3 for the copy because it can be -1.
std::vector<double> Roots(double a, double b, double c, double d, int& count)
{
    double r[3];
    count = SolveCubic(a, b, c, d, r[0], r[1], r[2]);
    std::vector<double> roots(r, r + std::max(0, std::min(count, 3)));
    std::sort(roots.begin(), roots.end());
    return roots;
}

TEST(SolveCubic, ThreeRootsSymmetricAboutTheMiddleOneAreAllReported)
{
    // (x - 1)(x - 2)(x - 3): the depressed constant term vanishes.
    int count = 0;
    // With x = t + 2 the equation becomes t^3 - t = 0, whose roots -1, 0 and 1 shift back to 1, 2
    // and 3.
    std::vector<double> const roots = Roots(1, -6, 11, -6, count);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(roots[0], 1.0, 1e-12);
    EXPECT_NEAR(roots[1], 2.0, 1e-12);
    EXPECT_NEAR(roots[2], 3.0, 1e-12);
}

TEST(SolveCubic, SimpleAndDoubleRoot)
{
    // (x - 1)^2 (x - 2).
    double r0 = 0, r1 = 0, r2 = 0;
    ASSERT_EQ(SolveCubic(1, -4, 5, -2, r0, r1, r2), 2);
    // The simple root comes first and the double one second.
    EXPECT_NEAR(r0, 2.0, 1e-9);
    EXPECT_NEAR(r1, 1.0, 1e-9);
    EXPECT_EQ(r2, 0.0);
}

TEST(SolveCubic, TripleRoot)
{
    // (x - 1)^3.
    double r0 = 0, r1 = 0, r2 = 0;
    ASSERT_EQ(SolveCubic(1, -3, 3, -1, r0, r1, r2), 1);
    EXPECT_NEAR(r0, 1.0, 1e-12);
}

TEST(SolveCubic, NoCubicTermFallsBackToTheQuadratic)
{
    // The outputs start at 9, so a 0 found later must have been written by the solver.
    double r0 = 9, r1 = 9, r2 = 9;
    ASSERT_EQ(SolveCubic(0, 1, -3, 2, r0, r1, r2), 2);
    EXPECT_EQ(r0, 2.0);
    EXPECT_EQ(r1, 1.0);
    EXPECT_EQ(r2, 0.0);
    // With all coefficients zero every x is a solution, which -1 tells apart from a count of
    // roots.
    EXPECT_EQ(SolveCubic(0, 0, 0, 0, r0, r1, r2), -1);
    EXPECT_EQ(r0, 0.0);
}

TEST(SolveCubic, PureCube)
{
    // 2 x^3 + 16 = 0.
    double r0 = 0, r1 = 0, r2 = 0;
    ASSERT_EQ(SolveCubic(2, 0, 0, 16, r0, r1, r2), 1);
    EXPECT_NEAR(r0, -2.0, 1e-12);
}

TEST(SolveCubic, RandomCubicsWithThreeDistinctRoots)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (int i = 0; i < 2000; ++i)
    {
        std::vector<double> truth = {value(random), value(random), value(random)};
        std::sort(truth.begin(), truth.end());
        // Roots close together are sensitive to rounding and may merge into a double root, so such
        // cases are skipped.
        if (truth[1] - truth[0] < 0.05 || truth[2] - truth[1] < 0.05)
            continue;
        // Moves the leading coefficient away from 0: its size is at least 1, with either sign.
        double const a = value(random) + (value(random) > 0 ? 6.0 : -6.0);
        int count = 0;
        // The coefficients follow from multiplying out a (x - t0)(x - t1)(x - t2).
        std::vector<double> const roots =
            Roots(a, -a * (truth[0] + truth[1] + truth[2]),
                  a * (truth[0] * truth[1] + truth[0] * truth[2] + truth[1] * truth[2]),
                  -a * truth[0] * truth[1] * truth[2], count);
        ASSERT_EQ(count, 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(roots[k], truth[k], 1e-7) << "case " << i;
    }
}

TEST(SolveCubic, RandomCubicsWithOneRealRoot)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (int i = 0; i < 2000; ++i)
    {
        // (x - r)(x^2 + p x + q) with p^2 < 4 q.
        double const r = value(random);
        double const p = value(random);
        // The added 0.01 keeps p^2 - 4 q at -0.04 or lower, so the quadratic factor has no real
        // root and r is the only one.
        double const q = p * p / 4.0 + std::fabs(value(random)) + 0.01;
        double const a = value(random) + 6.0;
        int count = 0;
        std::vector<double> const roots = Roots(a, a * (p - r), a * (q - r * p), -a * r * q, count);
        ASSERT_EQ(count, 1);
        EXPECT_NEAR(roots[0], r, 1e-9) << "case " << i;
    }
}
} // namespace
