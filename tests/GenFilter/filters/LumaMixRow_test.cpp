// The luma mix row: the wide form against the plain one.
#include "LumaMixRow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

// Window heights of the image's border and inside, rows that end on a whole
// group of eight and past one, contrasts lost and gained (the gain's three
// pieces), powers that push the mix past 1, and amounts from none to all.
TEST(LumaMixRow, TheWideFormGivesThePlainFloats)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-0.05f, 1.1f), power(0.0f, 3.0f);
    for (int windowRows : {3, 4, 5})
        for (int count : {8, 21, 64})
            for (float amount : {1.0f, 37.0f, 100.0f})
            {
                SCOPED_TRACE(testing::Message() << windowRows << " rows, " << count << " columns, amount " << amount);
                auto plane = [&] {
                    std::vector<float> values(static_cast<size_t>(count));
                    for (float& v : values)
                        v = level(random);
                    return values;
                };
                std::vector<std::vector<float>> extremes[4];
                for (int p = 0; p < 4; ++p)
                    for (int y = 0; y < windowRows; ++y)
                        extremes[p].push_back(plane());
                // Entry windows flat, or much wider than the smoothing's.
                for (int c = 0; c < count; c += 5)
                    for (int y = 0; y < windowRows; ++y)
                        extremes[0][size_t(y)][size_t(c)] = extremes[1][size_t(y)][size_t(c)];
                float const* pointers[4][5];
                for (int p = 0; p < 4; ++p)
                    for (int y = 0; y < windowRows; ++y)
                        pointers[p][y] = extremes[p][size_t(y)].data();
                std::vector<float> powers(static_cast<size_t>(count));
                for (float& v : powers)
                    v = power(random);
                std::vector<float> const first = plane(), smooth = plane(), half = plane(), entry = plane();
                LumaMixRow::Constants k;
                k.e = std::max(1.0f, 101.0f - amount);
                k.lambda = amount / 100.0f;
                k.mixGain = 1.0f + 0.34f * k.e / 1000.0f;
                k.liftOffset = -0.0063f;
                k.liftGain = 1.0497f;
                std::vector<float> plain(3 * size_t(count), -1.0f), wide(3 * size_t(count), -1.0f);
                LumaMixRow::Row row;
                row.maxEntry = pointers[0];
                row.minEntry = pointers[1];
                row.maxSmooth = pointers[2];
                row.minSmooth = pointers[3];
                row.windowRows = windowRows;
                row.powers = powers.data();
                row.first = first.data();
                row.smooth = smooth.data();
                row.half = half.data();
                row.entry = entry.data();
                row.pixelStep = 3;
                row.count = count;
                row.out = plain.data();
                LumaMixRow::mixPlain(row, k, 0);
                row.out = wide.data();
                LumaMixRow::mixWide(row, k);
                for (size_t i = 0; i < plain.size(); ++i)
                    ASSERT_EQ(wide[i], plain[i]) << i;
            }
}

}  // namespace

// Row extremes of five: rows ending on a whole group of eight and past one,
// with ties of signed zeros and a NaN, whose choice the wide form must make
// as std::max and std::min do.
TEST(LumaMixRow, WideRowExtremesGiveThePlainFloats)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(3);
    std::uniform_real_distribution<float> level(-0.2f, 1.0f);
    for (int count : {5, 12, 21, 44})
    {
        SCOPED_TRACE(testing::Message() << count << " columns");
        std::vector<float> entry(static_cast<size_t>(count)), smooth(static_cast<size_t>(count));
        for (size_t i = 0; i < entry.size(); ++i)
        {
            entry[i] = i % 3 == 0 ? (i % 2 ? -0.0f : 0.0f) : level(random);
            smooth[i] = level(random);
        }
        smooth[size_t(count) / 2] = std::numeric_limits<float>::quiet_NaN();
        std::vector<float> plain[4], wide[4];
        for (int p = 0; p < 4; ++p)
        {
            plain[p].assign(size_t(count), -9.0f);
            wide[p].assign(size_t(count), -9.0f);
        }
        LumaMixRow::rowExtremesPlain(entry.data(), smooth.data(),
                                     {plain[0].data(), plain[1].data(), plain[2].data(), plain[3].data()}, 2,
                                     count - 2);
        LumaMixRow::rowExtremesWide(entry.data(), smooth.data(),
                                    {wide[0].data(), wide[1].data(), wide[2].data(), wide[3].data()}, 2, count - 2);
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < count; ++c)
            {
                float const a = plain[size_t(p)][size_t(c)];
                float const b = wide[size_t(p)][size_t(c)];
                ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0) << "plane " << p << " column " << c;
            }
        EXPECT_EQ(plain[0][2], std::max(std::max(std::max(std::max(entry[0], entry[1]), entry[2]), entry[3]), entry[4]));
    }
}
