/*
 * Checks the integer lookup tables that RawCurveTables fills into vectors owned by the caller. The
 * exposure table is pinned by single entries and by properties that hold over the whole table,
 * such as order and range. The plain table is checked at its ends and against baseToneCurve. Most
 * expectations are exact integers, so a change in rounding or in the order of float operations can
 * fail them.
 */
#include "RawCurveTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::vector<int32_t> ExposureTable(float value)
{
    // The filler -7 lies outside the output range, so an entry the fill leaves unwritten fails the
    // checks for zero or for range.
    std::vector<int32_t> t(65536, -7);
    RawCurveTables::fillExposureLut(t, 65536, value);
    return t;
}

TEST(RawCurveTablesExposure, ZeroExposureKeepsBlackToeAndLine)
{
    auto const t = ExposureTable(0.0f);
    for (int i = 0; i <= 189; ++i)
        ASSERT_EQ(t[size_t(i)], 0) << "entry " << i;
    EXPECT_EQ(t[200], 2);
    // The line is steeper than one to one: the output is 165 below the index here, but only 1
    // below it at 65534.
    EXPECT_EQ(t[32768], 32603);
    EXPECT_EQ(t[65534], 65533);
    EXPECT_EQ(t[65535], 65535);
}

struct ExposureCase
{
    float value;
    int index;
    int expected;
};

class RawCurveTablesExposureVectors : public ::testing::TestWithParam<ExposureCase>
{
};

TEST_P(RawCurveTablesExposureVectors, Entry)
{
    auto const c = GetParam();
    EXPECT_EQ(ExposureTable(c.value)[size_t(c.index)], c.expected);
}

// At -1 the middle entry halves to 16384, yet the top gives 40959, which is 0.625 * 65535 rounded
// down, so darkening is not a plain scaling. At +1 the middle already saturates at 65535.
INSTANTIATE_TEST_SUITE_P(Vectors,
                         RawCurveTablesExposureVectors,
                         ::testing::Values(ExposureCase{-1.0f, 32768, 16384},
                                           ExposureCase{-1.0f, 65535, 40959},
                                           ExposureCase{-0.5f, 65535, 53247},
                                           ExposureCase{1.0f, 32768, 65535},
                                           ExposureCase{1.0f, 65535, 65535}));

// The top entry is 0 as well; these values do not saturate the table.
TEST(RawCurveTablesExposure, LargeExposureGivesAllZero)
{
    for (float v : {7.65f, 8.0f, 100.0f})
    {
        auto const t = ExposureTable(v);
        for (size_t i = 0; i < t.size(); ++i)
            ASSERT_EQ(t[i], 0) << v << " entry " << i;
    }
}

TEST(RawCurveTablesExposure, NonDecreasingAndInRange)
{
    for (float v : {0.0f, 0.3f, 2.0f, -0.25f, -1.0f})
    {
        auto const t = ExposureTable(v);
        for (size_t i = 0; i < t.size(); ++i)
        {
            ASSERT_GE(t[i], 0);
            ASSERT_LE(t[i], 65535);
            if (i > 0)
            {
                ASSERT_GE(t[i], t[i - 1]) << v << " entry " << i;
            }
        }
    }
}

TEST(RawCurveTablesExposure, NaNValueGivesDefinedTable)
{
    auto const t = ExposureTable(std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < t.size(); ++i)
        ASSERT_EQ(t[i], 0);
}

// One vector is an entry shorter than the count, the other is long enough but has a count of 1.
// The surviving 9s show that a refused call writes nothing at all.
TEST(RawCurveTables, RefusesShortTablesAndCountBelowTwo)
{
    std::vector<int32_t> t(65535, 9);
    RawCurveTables::fillExposureLut(t, 65536, 0.0f);
    RawCurveTables::fillLut(t, 65536, 0.0f);
    std::vector<int32_t> one(1, 9);
    RawCurveTables::fillExposureLut(one, 1, 0.0f);
    RawCurveTables::fillLut(one, 1, 0.0f);
    EXPECT_EQ(t, std::vector<int32_t>(65535, 9));
    EXPECT_EQ(one, std::vector<int32_t>(1, 9));
}

TEST(RawCurveTablesLut, ParameterZeroEndsJustBelowFullScale)
{
    std::vector<int32_t> t(65536);
    RawCurveTables::fillLut(t, 65536, 0.0f);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[65535], 65534);
    for (size_t i = 1; i < t.size(); ++i)
        ASSERT_GE(t[i], t[i - 1]);
}

TEST(RawCurveTablesLut, NegativeParameterUsesShoulder)
{
    std::vector<int32_t> plain(65536), dark(65536);
    RawCurveTables::fillLut(plain, 65536, 0.0f);
    RawCurveTables::fillLut(dark, 65536, -1.0f);
    float const c = 65535.0f;
    // These indices stay within the lowest quarter of the table, where the expected entry is the
    // base curve taken at half the normalised input, scaled back and floored.
    for (int i : {0, 1000, 10000, 16383})
        EXPECT_EQ(dark[size_t(i)], int(std::floor(RawCurveTables::baseToneCurve(0.5f * (float(i) / c)) * c))) << i;
    // The halving does not carry on to the top, where both tables meet again.
    EXPECT_EQ(dark[65535], plain[65535]);
}

}  // namespace
