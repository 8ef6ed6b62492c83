/*
 * Checks a solver for eight linear equations that works in place on an 8 x 9 matrix, with the
 * right-hand side in the last column. On success the left block has become the identity and the
 * last column holds the solution; false means that no usable pivot was found. Since the call
 * overwrites its input, the matrix is filled afresh before each solve.
 */
#include "SolveLinearSystem8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{
// Two cubic pieces p on 0 .. 0.5 and q on 0.5 .. 1 joined smoothly; the
// variables are a0 .. a3 then b0 .. b3.
void TwoCubicSystem(double (&m)[8][9])
{
    // A slope row holds the factors 0, 1, 2x, 3x^2, which at x = 0.5 are 0, 1, 1, 0.75. The
    // joining rows subtract p's factors from q's.
    double const rows[8][9] = {
        {1, 0, 0, 0, 0, 0, 0, 0, 1},                   // p(0) = 1
        {1, 0.5, 0.25, 0.125, 0, 0, 0, 0, 0.66},       // p(0.5) = 0.66
        {0, 1, 0, 0, 0, 0, 0, 0, -0.68},               // p'(0) = -0.68
        {0, 0, 0, 0, 1, 0.5, 0.25, 0.125, 0.66},       // q(0.5) = 0.66
        {0, 0, 0, 0, 1, 1, 1, 1, 0},                   // q(1) = 0
        {0, -1, -1, -0.75, 0, 1, 1, 0.75, 0},          // q'(0.5) - p'(0.5) = 0
        {0, 0, -2, -3, 0, 0, 2, 3, 0},                 // q''(0.5) - p''(0.5) = 0
        {0, 0, 0, 0, 0, 1, 2, 3, -1.32},               // q'(1) = -1.32
    };
    std::memcpy(m, rows, sizeof rows);
}

void ExpectSolution(double const (&m)[8][9], double const (&expected)[8])
{
    for (int r = 0; r < 8; ++r)
    {
        EXPECT_NEAR(m[r][8], expected[r], 1e-12) << "variable " << r;
        // The left block is compared exactly; only the solution is allowed rounding.
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(m[r][c], r == c ? 1.0 : 0.0) << "row " << r << " column " << c;
    }
}

TEST(SolveLinearSystem8, SolvesTheTwoCubicSystem)
{
    double m[8][9];
    TwoCubicSystem(m);
    ASSERT_TRUE(SolveLinearSystem8(m));
    double const expected[8] = {1, -0.68, 0.64, -1.28, 0.68, 1.24, -3.2, 1.28};
    ExpectSolution(m, expected);
}

TEST(SolveLinearSystem8, RowOrderDoesNotChangeTheSolution)
{
    double m[8][9];
    TwoCubicSystem(m);
    // The first row now begins with five zeros, so the solver has to exchange rows to find a
    // pivot.
    std::reverse(std::begin(m), std::end(m));
    ASSERT_TRUE(SolveLinearSystem8(m));
    double const expected[8] = {1, -0.68, 0.64, -1.28, 0.68, 1.24, -3.2, 1.28};
    ExpectSolution(m, expected);
}

TEST(SolveLinearSystem8, ZeroColumnFails)
{
    double m[8][9];
    TwoCubicSystem(m);
    // Without a3 in any equation nothing determines it, so the system is singular.
    for (auto& row : m)
        row[3] = 0.0;
    EXPECT_FALSE(SolveLinearSystem8(m));
}

// Builds equations that solve to 1 .. 8, except that variable 5 becomes 6 / pivot.
double Identity8WithPivot(double pivot, double (&m)[8][9])
{
    for (int r = 0; r < 8; ++r)
    {
        for (int c = 0; c < 9; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
        m[r][8] = r + 1.0;
    }
    m[5][5] = pivot;
    return pivot;
}

TEST(SolveLinearSystem8, PivotThresholdIsTenToTheMinusTen)
{
    double m[8][9];
    Identity8WithPivot(1e-11, m);
    EXPECT_FALSE(SolveLinearSystem8(m));

    // The threshold itself still counts as a pivot.
    Identity8WithPivot(1e-10, m);
    ASSERT_TRUE(SolveLinearSystem8(m));
    // The result is about 6e10, so the tolerance is relative, one part in a million.
    EXPECT_NEAR(m[5][8], 6.0 / 1e-10, 1e-6 * 6.0 / 1e-10);
}

TEST(SolveLinearSystem8, NotANumberPivotFails)
{
    double m[8][9];
    // Comparisons with NaN are false, so a test that only asks whether the pivot is too small
    // would let it through.
    Identity8WithPivot(std::numeric_limits<double>::quiet_NaN(), m);
    EXPECT_FALSE(SolveLinearSystem8(m));
}
} // namespace
