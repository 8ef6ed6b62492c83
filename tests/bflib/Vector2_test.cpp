/*
 * Checks the arithmetic of Vector2 and of the fixdec number type on small values worked out by
 * hand, then the two combined.
 */
#include <gtest/gtest.h>

#include "Vector2.h"

TEST(Vector2, Arithmetic)
{
    Vector2<int> const a(1, 2);
    Vector2<int> const b(3, 5);
    EXPECT_EQ(a + b, Vector2<int>(4, 7));
    EXPECT_EQ(b - a, Vector2<int>(2, 3));
    EXPECT_EQ(-a, Vector2<int>(-1, -2));
    EXPECT_EQ(a * 3, Vector2<int>(3, 6));
    EXPECT_EQ(3 * a, Vector2<int>(3, 6));
    EXPECT_EQ(2 * Vector2<double>(0.5, 1.5), Vector2<double>(1, 3));
    EXPECT_EQ(b / 2, Vector2<int>(1, 2));
    EXPECT_EQ(a.Dot(b), 13);
    EXPECT_DOUBLE_EQ(Vector2<double>(3, 4).Length(), 5.0);
    // Conversion to int drops the fraction towards zero, so -2.7 becomes -2 and not -3.
    EXPECT_EQ(Vector2<int>(Vector2<double>(2.7, -2.7)), Vector2<int>(2, -2));
}

TEST(Fixdec, IntegerCoordinatesAreShifted)
{
    EXPECT_EQ(fixdec(3).raw, 3 * 65536);
    EXPECT_EQ(fixdec(-2).raw, -2 * 65536);
    EXPECT_EQ(fixdec(1.5).raw, 98304);
    // Floor rounds down and Fraction is what remains above it: -2 + 49152 / 65536 = -1.25.
    EXPECT_EQ(fixdec(-1.25).Floor(), -2);
    EXPECT_EQ(fixdec(-1.25).Fraction(), 49152);
    EXPECT_DOUBLE_EQ(fixdec(2.25).ToDouble(), 2.25);
    EXPECT_EQ((fixdec(1.5) * fixdec(2.0)).raw, fixdec(3).raw);
    EXPECT_EQ((fixdec(3) / fixdec(2)).raw, fixdec(1.5).raw);
    Vector2<fixdec> const v(fixdec(1), fixdec(2));
    EXPECT_EQ((v + v).y, fixdec(4));
}
