#include "LensTableRows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(LensTableRows, ThePositionsBlendTheScaleTableAroundTheCentre)
{
    // A table that scales by 1 at step 0 and by 0.5 at step 1: halfway, 0.75.
    const std::vector<float> table = {1.0f, 0.5f, 0.5f};
    const std::vector<int> steps = {0, 0, 1};
    const std::vector<float> fractions = {0.0f, 0.5f, 0.0f};
    LensTableRows::Row row;
    row.x0 = 10;
    row.units = 0.5f;  // two pixels a unit
    row.cx = 6;        // the centre at pixel 12, 8
    row.cy = 4;
    row.v = 1;         // one unit below the centre: pixel row 10
    row.pixels = 2;
    std::vector<float> xs(3), ys(3);
    LensTableRows::positions(row, table.data(), steps.data(), fractions.data(), 3, xs.data(), ys.data());
    // Pixel 10 sits one unit left of the centre; pixel 11 half a unit; pixel 12 on it.
    EXPECT_FLOAT_EQ(xs[0], 10.0f);
    EXPECT_FLOAT_EQ(ys[0], 10.0f);
    EXPECT_FLOAT_EQ(xs[1], (6 - 0.5f * 0.75f) * 2);
    EXPECT_FLOAT_EQ(ys[1], (4 + 0.75f) * 2);
    EXPECT_FLOAT_EQ(xs[2], 12.0f);
    EXPECT_FLOAT_EQ(ys[2], 9.0f);

    std::vector<float> inverse(3);
    LensTableRows::inverseGains(table.data(), steps.data(), fractions.data(), 3, inverse.data());
    EXPECT_FLOAT_EQ(inverse[0], 1.0f);
    EXPECT_FLOAT_EQ(inverse[1], 1 / 0.75f);
    EXPECT_FLOAT_EQ(inverse[2], 2.0f);
}

TEST(LensTableRows, TheWideFormsGiveThePlainFormsBitsExactly)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.2f, 2.0f), fraction(0, 1);
    std::vector<float> table(257);
    for (float& t : table)
        t = value(random);
    LensTableRows::Row row;
    row.x0 = -37;
    row.units = 0.000371f;
    row.cx = 1.11f;
    row.cy = 0.74f;
    row.v = -0.3127f;
    row.pixels = 1 / 0.000371f;
    for (const int count : {1, 7, 8, 9, 31, 200}) {
        std::vector<int> steps(static_cast<size_t>(count));
        std::vector<float> fractions(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            steps[size_t(i)] = int(random() % 256);
            fractions[size_t(i)] = fraction(random);
        }
        std::vector<float> wideX(static_cast<size_t>(count)), wideY(static_cast<size_t>(count));
        std::vector<float> plainX(static_cast<size_t>(count)), plainY(static_cast<size_t>(count));
        LensTableRows::positionsWide(row, table.data(), steps.data(), fractions.data(), count, wideX.data(),
                                     wideY.data());
        LensTableRows::positionsPlain(row, table.data(), steps.data(), fractions.data(), 0, count, plainX.data(),
                                      plainY.data());
        std::vector<float> wideGain(static_cast<size_t>(count)), plainGain(static_cast<size_t>(count));
        LensTableRows::inverseGainsWide(table.data(), steps.data(), fractions.data(), count, wideGain.data());
        LensTableRows::inverseGainsPlain(table.data(), steps.data(), fractions.data(), 0, count, plainGain.data());
        for (size_t i = 0; i < size_t(count); ++i) {
            ASSERT_TRUE(sameBits(wideX[i], plainX[i])) << "x of pixel " << i << " of " << count;
            ASSERT_TRUE(sameBits(wideY[i], plainY[i])) << "y of pixel " << i << " of " << count;
            ASSERT_TRUE(sameBits(wideGain[i], plainGain[i])) << "gain of pixel " << i << " of " << count;
        }
    }
}
