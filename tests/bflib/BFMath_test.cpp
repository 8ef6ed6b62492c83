/*
 * Pins the integer and floating-point helpers of BFMath.h at ordinary values and at the ends of
 * their ranges, where they answer with a sentinel or a held value instead of failing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "BFMath.h"

TEST(BFMath, PowersOfTwo)
{
    EXPECT_TRUE(IsPowerOf2(1));
    EXPECT_TRUE(IsPowerOf2(1073741824));
    EXPECT_FALSE(IsPowerOf2(0));
    EXPECT_FALSE(IsPowerOf2(6));
    EXPECT_FALSE(IsPowerOf2(-4));
    EXPECT_FALSE(IsPowerOf2(INT_MIN));

    EXPECT_EQ(Log2Floor(1), 0);
    EXPECT_EQ(Log2Floor(0), -1);
    EXPECT_EQ(Log2Floor(INT_MAX), 30);
    EXPECT_EQ(Log2Ceil(1), 0);
    EXPECT_EQ(Log2Ceil(5), 3);
    EXPECT_EQ(Log2Ceil(0), -1);
    EXPECT_EQ(Log2Ceil(1073741825), 31);

    EXPECT_EQ(NearestPowerOf2Lower(5), 4);
    EXPECT_EQ(NearestPowerOf2Lower(0), INT_MIN);
    EXPECT_EQ(NearestPowerOf2Higher(5), 8);
    EXPECT_EQ(NearestPowerOf2Higher(1), 1);
    EXPECT_EQ(NearestPowerOf2Higher(1073741824), 1073741824);
    // The next power, 2^31, does not fit an int, so INT_MIN stands for no result.
    EXPECT_EQ(NearestPowerOf2Higher(1073741825), INT_MIN);
    EXPECT_EQ(NearestPowerOf2Higher(-3), INT_MIN);
}

TEST(BFMath, Modulos)
{
    EXPECT_EQ(Positive_iMod(-1, 5), 4);
    EXPECT_EQ(Positive_iMod(-5, 5), 0);
    EXPECT_EQ(Positive_iMod(7, 5), 2);
    // Outside the contract, but must not trap.
    EXPECT_EQ(Positive_iMod(7, 0), 0);
    // INT_MIN % -1 overflows in C++ even though the remainder would be 0.
    EXPECT_EQ(Positive_iMod(INT_MIN, -1), 0);

    // -1e-20 + 1 rounds to 1, which would leave the range below the modulus. The double version
    // steps back by 1e-6, the float version returns 0.
    EXPECT_DOUBLE_EQ(Positive_Mod(-1e-20, 1.0), 1.0 - 1e-6);
    EXPECT_DOUBLE_EQ(Positive_Mod(-0.25, 1.0), 0.75);
    EXPECT_DOUBLE_EQ(Positive_Mod(3.5, 1.0), 0.5);
    EXPECT_EQ(Positive_fMod(-1e-20f, 1.0f), 0.0f);
    EXPECT_EQ(Positive_fMod(-0.25f, 1.0f), 0.75f);
}

TEST(BFMath, FitInTile)
{
    EXPECT_DOUBLE_EQ(FitInTile(100, 30, 1), 100.0 / 3);
    // 100 / 30 is 3.33, which gives 3 pieces above; here the count must be a multiple of 5, so 5
    // pieces of 20. With 28, 3.57 rounds to 4.
    EXPECT_DOUBLE_EQ(FitInTile(100, 30, 5), 20.0);
    EXPECT_DOUBLE_EQ(FitInTile(100, 28, 1), 25.0);
    // A zero tile must not trigger an out-of-range conversion.
    double const odd = FitInTile(100, 0, 1);
    (void)odd;
}

TEST(BFMath, SqrtInt32)
{
    struct
    {
        int in;
        int out;
    } const cases[] = {{15, 3},         {16, 4},          {1, 1},           {0, 0},           {-4, 0},
                       {2, 1},          {99, 9},          {100, 10},        {1073741823, 32767},
                       {1073741824, 32768}, {INT_MAX, 32768}, {1000000, 1000}, {999999, 999}};
    for (auto const& c : cases)
        EXPECT_EQ(Sqrt_Int32(c.in), c.out) << c.in;
    for (int x = 0; x < 200000; x += 7) {
        int const r = Sqrt_Int32(x);
        // r is the root rounded down: for x = 14, 9 <= 14 < 16 gives 3.
        ASSERT_LE(int64_t(r) * r, x);
        ASSERT_GT(int64_t(r + 1) * (r + 1), x);
    }
}

TEST(BFMath, SolveQuadratic)
{
    double x1 = 9, x2 = 9;
    EXPECT_EQ(SolveQuadratic(1, -3, 2, x1, x2), 2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(x2, 1);
    EXPECT_EQ(SolveQuadratic(1, 2, 1, x1, x2), 1);
    EXPECT_EQ(x1, -1);
    EXPECT_EQ(x2, -1);
    // Without a real root both outputs are set to 0 rather than left at the previous -1.
    EXPECT_EQ(SolveQuadratic(1, 0, 1, x1, x2), 0);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 0);
    EXPECT_EQ(SolveQuadratic(0, 2, -4, x1, x2), 1);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(SolveQuadratic(0, 0, 1, x1, x2), -1);
}
