/*
 * Checks LensRatioRow, which maps pixels of a row to source positions by scaling their offset from
 * the centre with a ratio looked up by radius. The first test compares map with positions worked
 * out by hand; the second holds mapWide to the exact bits of mapPlain over whole rows and short
 * spans.
 */
#include "LensRatioRow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
// Unlike ==, this tells 0 from -0 and accepts a NaN that has the same bits.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

TEST(LensRatioRow, TheRatioScalesTheOffsetFromTheCentre)
{
    // Ratios 0 (the centre), 1, 2, 4 at distances 0, 10, 20, 30 pixels.
    const std::vector<float> ratios = {0, 1, 2, 4};
    LensRatioRow::Table table;
    // The table only points at the ratios, so the vector must outlive it.
    table.ratios = ratios.data();
    table.size = 4;
    table.centerX = 100;
    table.centerY = 50;
    table.radiusX = 10;
    table.maxRadius = 3;
    std::vector<std::pair<float, float>> out(5);
    // Row 50 through the centre: pixels 100 (the centre: no ratio, so 1),
    // 110 (ratio 1), 115 (between 1 and 2), 120 (2) and 140 (past the table: 4).
    LensRatioRow::map(table, 50, 100, 1, out.data());
    LensRatioRow::map(table, 50, 110, 1, out.data() + 1);
    LensRatioRow::map(table, 50, 115, 1, out.data() + 2);
    LensRatioRow::map(table, 50, 120, 1, out.data() + 3);
    LensRatioRow::map(table, 50, 140, 1, out.data() + 4);
    // Pixel 115 lies 15 from the centre, halfway between ratios 1 and 2, so it lands at 100 + 1.5
    // * 15 = 122.5. Pixel 140 keeps the last ratio, 4, and lands at 260.
    const float expectedX[] = {100, 110, 100 + 1.5f * 15, 140, 100 + 4 * 40};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(out[size_t(i)].first, expectedX[i]) << i;
        EXPECT_FLOAT_EQ(out[size_t(i)].second, 50) << i;
    }
    // A scale after the ratio: half the offset.
    table.scale = 0.5f;
    // The offset becomes 20 * 2 * 0.5 = 20, so pixel 120 maps to itself.
    LensRatioRow::map(table, 50, 120, 1, out.data());
    EXPECT_FLOAT_EQ(out[0].first, 120);
}

TEST(LensRatioRow, TheWideFormGivesThePlainFormsPositionsExactly)
{
    // Calling mapWide without AVX2 could stop the whole test program on an illegal instruction.
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(4);
    std::uniform_real_distribution<float> ratio(0.9f, 1.1f);
    std::vector<float> ratios(1024);
    for (float& r : ratios)
        r = ratio(random);
    ratios[0] = 0;
    LensRatioRow::Table table;
    table.ratios = ratios.data();
    table.size = 1024;
    table.centerX = 2751.3f;
    table.centerY = 1855.6f;
    table.radiusX = 2614.0f;
    table.maxRadius = 1.2f;  // the row's ends reach past the table
    for (const float scale : {1.0f, 0.9731f}) {
        table.scale = scale;
        // Rows 1855 and 1856 lie on either side of centerY, and the span from 2745 crosses
        // centerX, so the smallest radii are covered too.
        for (const int y : {0, 1855, 1856, 3999}) {
            // An AVX2 register holds eight floats: 7 is less than one full register, 9 and 13
            // leave a tail of 1 and 5, and 6000 divides evenly.
            for (const auto& [x0, count] : std::vector<std::pair<int, int>>{{0, 6000}, {2745, 13}, {-20, 7}, {5990, 9}}) {
                std::vector<std::pair<float, float>> wide(static_cast<size_t>(count)), plain(static_cast<size_t>(count));
                LensRatioRow::mapWide(table, y, x0, count, wide.data());
                LensRatioRow::mapPlain(table, y, x0, 0, count, plain.data());
                for (size_t i = 0; i < size_t(count); ++i) {
                    ASSERT_TRUE(sameBits(wide[i].first, plain[i].first) && sameBits(wide[i].second, plain[i].second))
                        << "row " << y << ", pixel " << x0 + int(i) << ", scale " << scale;
                }
            }
        }
    }
}
