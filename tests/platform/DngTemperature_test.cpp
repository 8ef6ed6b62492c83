/*
 * Checks the conversion between a white's chromaticity and its temperature and tint in both
 * directions. Known illuminants and rows of the isotemperature table test one direction, and the
 * round trips test the two against each other.
 */
#include "DngTemperature.h"
#include "IsotemperatureTable.h"

#include <gtest/gtest.h>

namespace {

struct WhiteCase
{
    double x, y;
    double temperature; // correlated colour temperature, K
    // In kelvin, and wider for cooler lights, where a small change in x and y moves the
    // temperature further.
    double tolerance;
};

class DngTemperatureOfWhites : public ::testing::TestWithParam<WhiteCase> {};

TEST_P(DngTemperatureOfWhites, StandardIlluminants)
{
    const WhiteCase& c = GetParam();
    double t = 0, n = 0;
    DngTemperature::xyToTemperatureTint(c.x, c.y, t, n);
    EXPECT_NEAR(t, c.temperature, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Vectors, DngTemperatureOfWhites, ::testing::Values(
    WhiteCase{0.44757, 0.40745, 2856, 5},  // A
    WhiteCase{0.3457, 0.3585, 5003, 5},    // D50
    WhiteCase{0.3127, 0.3290, 6504, 10},   // D65
    WhiteCase{0.29902, 0.31485, 7504, 15}  // D75
    ));

TEST(DngTemperature, LocusPointsHaveNoTint)
{
    for (int row : {5, 10, 14, 20, 26}) {
        const IsotemperatureTable::Row& r = IsotemperatureTable::row(row);
        // The table holds CIE 1960 u and v; x = 3u / d and y = 2v / d turn them into the
        // chromaticity the converter takes.
        const double d = 2.0 * r.u - 8.0 * r.v + 4.0;
        double t = 0, n = 0;
        DngTemperature::xyToTemperatureTint(3.0 * r.u / d, 2.0 * r.v / d, t, n);
        // Mired is a million over kelvin, so 200 mired is 5000 K. The tolerance is one millionth
        // of the temperature.
        EXPECT_NEAR(t, 1.0e6 / r.mired, 1.0e6 / r.mired * 1e-6) << row;
        EXPECT_NEAR(n, 0.0, 1e-3) << row;
    }
}

struct TemperatureTint
{
    double temperature, tint;
};

class DngTemperatureRoundTrip : public ::testing::TestWithParam<TemperatureTint> {};

TEST_P(DngTemperatureRoundTrip, ThroughWhitePoint)
{
    const TemperatureTint& c = GetParam();
    double x = 0, y = 0, t = 0, n = 0;
    DngTemperature::temperatureTintToXY(c.temperature, c.tint, x, y);
    DngTemperature::xyToTemperatureTint(x, y, t, n);
    // The error allowed grows with the temperature: 0.4 K at 2000 K, 10 K at 50000 K.
    EXPECT_NEAR(t, c.temperature, c.temperature * 2e-4);
    EXPECT_NEAR(n, c.tint, 0.05);
}

INSTANTIATE_TEST_SUITE_P(Vectors, DngTemperatureRoundTrip, ::testing::Values(
    TemperatureTint{2000, 0}, TemperatureTint{2856, -20}, TemperatureTint{4000, 25},
    TemperatureTint{5000, 0}, TemperatureTint{6504, 10}, TemperatureTint{9000, -60},
    TemperatureTint{20000, 40}, TemperatureTint{50000, -100}));

} // namespace
