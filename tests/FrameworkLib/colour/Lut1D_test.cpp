// The one-dimensional tables: the square-root table's accuracy and ends, the
// float tables' sizes and the curve-shaped tables' parameters and guards.
#include "GaussianTable.h"
#include "LogisticTable.h"
#include "Lut1D.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Lut1D, SquareRootTableStaysCloseAndExtrapolatesItsEnds)
{
    Lut1D<float> lut;
    lut.setDomain(0.0f, 1.0f);
    // Filling through xForIndex() puts entry 0 at x = 0 and the last at x = 1, which is why both
    // ends can be compared exactly.
    lut.table.resize(65536);
    for (size_t i = 0; i < lut.table.size(); ++i)
        lut.table[i] = std::sqrt(lut.xForIndex(i));
    EXPECT_EQ(lut.Lookup(0.0f), 0.0f);
    EXPECT_EQ(lut.Lookup(1.0f), 1.0f);
    EXPECT_LE(lut.Lookup(-0.001f), 0.0f);
    EXPECT_LE(lut.Lookup(-99999.9f), 0.0f);
    EXPECT_GE(lut.Lookup(1.001f), 1.0f);
    EXPECT_GE(lut.Lookup(99999.9f), 1.0f);
    EXPECT_EQ(lut.Lookup(std::nanf("")), 0.0f);
    float worst = 0.0f;
    // About four samples fall in each table step. The root bends most in the first step, where a
    // straight line misses by at most sqrt(1/65535) / 4 = 0.00098, just inside the limit.
    for (int k = 0; k < 262140; ++k)
    {
        float const x = float(k) / 262139.0f;
        worst = std::max(worst, std::fabs(lut.Lookup(x) - std::sqrt(x)));
    }
    EXPECT_LE(worst, 0.001f);
}

TEST(Lut1D, FloatTablesKeepAtLeastTwoEntries)
{
    for (int size : {0, 1, 2, 3})
    {
        FloatTable table;
        ASSERT_TRUE(table.Init(size, 4.0f));
        EXPECT_EQ(table.size, size < 3 ? 2 : 3);
        EXPECT_EQ(table.range, 4.0f);
    }
}

TEST(Lut1D, CurveTablesRiseFromZeroToOne)
{
    GaussianTable gauss;
    gauss.mean = 1.0f;
    gauss.sigma = 0.5f;
    ASSERT_TRUE(gauss.Init(101));
    // The range reaches three sigmas past the mean: 1.0 + 3 * 0.5. Entry 40 of 101 is then x = 40
    // * 2.5 / 100 = 1.0.
    EXPECT_EQ(gauss.range, 2.5f);
    gauss.fill();
    EXPECT_EQ(gauss.data[0], 0.0f);
    EXPECT_FLOAT_EQ(gauss.data[100], 1.0f);
    EXPECT_NEAR(gauss.data[40], 0.5f, 0.02f);  // x = 1.0, the mean

    GaussianTable flat;
    flat.mean = 0.5f;
    // A sigma of zero must not put NaN or infinity into the table; its ends are still 0 and 1.
    flat.sigma = 0.0f;
    ASSERT_TRUE(flat.Init(11));
    flat.fill();
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(std::isfinite(flat.data[i]));
    EXPECT_EQ(flat.data[0], 0.0f);
    EXPECT_EQ(flat.data[10], 1.0f);

    LogisticTable logistic;
    logistic.minimumCentre = 0.1f;
    logistic.maximumCentre = 2.0f;
    logistic.spanFactor = 4.0f;
    logistic.slopeFactor = 6.0f;
    // The offset of -1 is raised to 0 and the centre of 5 is lowered to maximumCentre. Lookups
    // outside the table take its end values.
    logistic.initAndFill(65, -1.0f, 5.0f);
    EXPECT_EQ(logistic.offset, 0.0f);
    EXPECT_EQ(logistic.centre, 2.0f);
    EXPECT_EQ(logistic.range, 4.0f);
    EXPECT_EQ(logistic.data[0], 0.0f);
    EXPECT_FLOAT_EQ(logistic.data[64], 1.0f);
    EXPECT_EQ(logistic.valueAt(-3.0f), 0.0f);
    EXPECT_EQ(logistic.valueAt(9.0f), 1.0f);

    LogisticTable noCentre;
    noCentre.minimumCentre = 0.0f;
    // With minimumCentre at zero a centre of 0 is not raised, and the entries must be finite all
    // the same.
    noCentre.initAndFill(5, 0.5f, 0.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(std::isfinite(noCentre.data[i]));
}
