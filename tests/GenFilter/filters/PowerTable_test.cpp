#include "PowerTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Across every octave, at its ends and in between, the table gives the
// power to within float precision; values outside its range take the power
// itself, negative ones mirrored.
TEST(PowerTable, GivesThePowerWithinFloatPrecisionOverEveryOctave)
{
    for (const double exponent : {1.0 / 1.8, 0.5, 1.0 / 0.75, 3.0}) {
        SCOPED_TRACE(exponent);
        const PowerTable table(exponent);
        std::vector<float> values{0.0f, 1.0f, 0.5f, 1.999999f, 2.0f, 7.5f, std::ldexp(1.0f, -24),
                                  std::ldexp(1.0f, -25), 0.2f, 0.999f};
        for (int octave = -24; octave <= 0; ++octave)
            for (const float fraction : {1.0f, 1.0009766f, 1.3f, 1.77777f, 1.9999f})
                values.push_back(std::ldexp(fraction, octave));
        for (const float v : values) {
            const double exact = std::pow(double(v), exponent);
            EXPECT_NEAR(table.at(v), exact, 3e-7 * exact + 1e-30) << v;
            EXPECT_FLOAT_EQ(table.at(-v), -float(exact)) << -v;
        }
    }
    EXPECT_EQ(PowerTable::shared(0.8), PowerTable::shared(0.8));
    EXPECT_NE(PowerTable::shared(0.8), PowerTable::shared(0.9));
}
