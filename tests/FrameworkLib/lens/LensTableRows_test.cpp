#include "LensTableRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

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
    LensTableRows::positions(row, table.data(), 3, steps.data(), fractions.data(), 3, xs.data(), ys.data());
    // Pixel 10 sits one unit left of the centre; pixel 11 half a unit; pixel 12 on it.
    EXPECT_FLOAT_EQ(xs[0], 10.0f);
    EXPECT_FLOAT_EQ(ys[0], 10.0f);
    EXPECT_FLOAT_EQ(xs[1], (6 - 0.5f * 0.75f) * 2);
    EXPECT_FLOAT_EQ(ys[1], (4 + 0.75f) * 2);
    EXPECT_FLOAT_EQ(xs[2], 12.0f);
    EXPECT_FLOAT_EQ(ys[2], 9.0f);
}

namespace
{
// Steps as a row gives them: a run that climbs by a step or so a pixel
// (eight lanes within sixteen entries), a run that jumps about the whole
// table, runs ending at the table's last step, and lanes spread just within
// and just beyond sixteen entries.
enum class Steps { Climbing, Scattered, AtTheEnd, Wide };

std::vector<int> stepsOf(Steps kind, int count, int entries, std::mt19937& random)
{
    std::vector<int> steps(size_t(count), 0);
    int at = kind == Steps::AtTheEnd ? entries - 2 - count : 3;
    for (int i = 0; i < count; ++i) {
        switch (kind) {
        case Steps::Climbing:
        case Steps::AtTheEnd:
            at += int(random() % 3);
            break;
        case Steps::Scattered:
            at = int(random() % unsigned(entries - 1));
            break;
        case Steps::Wide:
            // Eight lanes whose last is 13, 14 or 15 steps past the first:
            // the widest runs two loaded rows of sixteen entries can answer,
            // and one just beyond.
            at = 3 + i / 8 + (i % 8 == 7 ? 13 + (i / 8) % 3 : i % 8);
            break;
        }
        steps[size_t(i)] = std::min(std::max(at, 0), entries - 2);
    }
    return steps;
}

// A row of a 24-megapixel frame: x0 its first pixel, v its height in lens
// units.
LensTableRows::Row rowOf(int x0, float v)
{
    LensTableRows::Row row;
    row.x0 = x0;
    row.units = 0.000371f;
    row.cx = 1.11f;
    row.cy = 0.74f;
    row.v = v;
    row.pixels = 1 / 0.000371f;
    return row;
}
}  // namespace

TEST(LensTableRows, TheWideFormsGiveThePlainFormsBitsExactly)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.2f, 2.0f), fraction(0, 1);
    std::vector<float> table(257);
    for (float& t : table)
        t = value(random);
    const int entries = int(table.size());
    const LensTableRows::Row row = rowOf(-37, -0.3127f);
    for (const Steps kind : {Steps::Climbing, Steps::Scattered, Steps::AtTheEnd, Steps::Wide}) {
        for (const int count : {1, 7, 8, 9, 31, 200}) {
            const std::vector<int> steps = stepsOf(kind, count, entries, random);
            std::vector<float> fractions(static_cast<size_t>(count));
            for (float& f : fractions)
                f = fraction(random);
            std::vector<float> wideX(static_cast<size_t>(count)), wideY(static_cast<size_t>(count));
            std::vector<float> plainX(static_cast<size_t>(count)), plainY(static_cast<size_t>(count));
            LensTableRows::positionsWide(row, table.data(), entries, steps.data(), fractions.data(), count,
                                         wideX.data(), wideY.data());
            LensTableRows::positionsPlain(row, table.data(), steps.data(), fractions.data(), 0, count,
                                          plainX.data(), plainY.data());
            for (size_t i = 0; i < size_t(count); ++i) {
                ASSERT_TRUE(sameBits(wideX[i], plainX[i])) << "x of pixel " << i << " of " << count << ", kind "
                                                           << int(kind);
                ASSERT_TRUE(sameBits(wideY[i], plainY[i])) << "y of pixel " << i << " of " << count << ", kind "
                                                           << int(kind);
            }
        }
    }
}

TEST(LensTableRows, TheWideFormsNeverReadBeyondTheTable)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    // The table ends where an unreadable page begins; every run of eight
    // steps near its end must still be answered, and rightly.
    const long page = sysconf(_SC_PAGESIZE);
    const size_t span = size_t(page) * 2;
    void* region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    char* guard = static_cast<char*>(region) + span - size_t(page);
    ASSERT_EQ(mprotect(guard, size_t(page), PROT_NONE), 0);
    const int entries = 40;
    auto* table = reinterpret_cast<float*>(guard) - entries;
    for (int i = 0; i < entries; ++i)
        table[i] = 1.0f + float(i);
    LensTableRows::Row row;
    row.units = 1;
    row.pixels = 1;
    row.v = 1;
    for (int first = 0; first + 8 <= entries - 1; ++first) {
        std::vector<int> steps(8);
        for (int i = 0; i < 8; ++i)
            steps[size_t(i)] = std::min(first + i, entries - 2);
        const std::vector<float> fractions(8, 1.0f);
        std::vector<float> xs(8), ys(8);
        LensTableRows::positionsWide(row, table, entries, steps.data(), fractions.data(), 8, xs.data(), ys.data());
        for (size_t i = 0; i < 8; ++i) {
            // A whole fraction takes the next entry, 2 + step.
            const float entry = 2.0f + float(steps[i]);
            ASSERT_EQ(ys[i], entry) << "from step " << first << ", lane " << i;
        }
    }
    munmap(region, span);
}

// Three tables read together share their steps: each table's positions must
// be the plain form's for that table alone, for every kind of step run, and
// a table ending at an unreadable page is never read past.
TEST(LensTableRows, ThreeTablesTogetherGiveEachTablesPlainPositions)
{
    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const long page = sysconf(_SC_PAGESIZE);
    const int entries = 257;
    const size_t span = size_t(page) * 4;
    void* region = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    char* guard = static_cast<char*>(region) + span - size_t(page);
    ASSERT_EQ(mprotect(guard, size_t(page), PROT_NONE), 0);
    // Red and blue as colour fringes make them: green's scale a little
    // changed; the last table ends at the unreadable page.
    float* blue = reinterpret_cast<float*>(guard) - entries;
    float* green = blue - entries - 5;
    float* red = green - entries - 3;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(0.2f, 2.0f), fraction(0, 1);
    for (int i = 0; i < entries; ++i) {
        green[i] = value(random);
        red[i] = green[i] * 1.0003f;
        blue[i] = green[i] * 0.9996f;
    }
    const float* tables[3] = {red, green, blue};
    const LensTableRows::Row row = rowOf(411, 0.2113f);
    for (const Steps kind : {Steps::Climbing, Steps::Scattered, Steps::AtTheEnd, Steps::Wide}) {
        for (const int count : {1, 7, 8, 9, 31, 200}) {
            const std::vector<int> steps = stepsOf(kind, count, entries, random);
            std::vector<float> fractions(static_cast<size_t>(count));
            for (float& f : fractions)
                f = fraction(random);
            std::vector<float> wide(size_t(count) * 6), plain(size_t(count) * 2);
            float* xs[3] = {wide.data(), wide.data() + 2 * count, wide.data() + 4 * count};
            float* ys[3] = {xs[0] + count, xs[1] + count, xs[2] + count};
            LensTableRows::positionsThreeWide(row, tables, entries, steps.data(), fractions.data(), count, xs, ys);
            for (int t = 0; t < 3; ++t) {
                LensTableRows::positionsPlain(row, tables[t], steps.data(), fractions.data(), 0, count,
                                              plain.data(), plain.data() + count);
                for (int i = 0; i < count; ++i) {
                    ASSERT_TRUE(sameBits(xs[t][i], plain[size_t(i)]))
                        << "x of pixel " << i << " of " << count << ", table " << t << ", kind " << int(kind);
                    ASSERT_TRUE(sameBits(ys[t][i], plain[size_t(count + i)]))
                        << "y of pixel " << i << " of " << count << ", table " << t << ", kind " << int(kind);
                }
            }
        }
    }
    munmap(region, span);
}

// Gains from a table over the squared radius: entry n at n / toIndex lens
// units squared, halfway between two entries the blend of both, past the
// table's end its last entry; the wide form gives the plain form's floats,
// a NaN row included.
TEST(LensTableRows, InverseGainsOverTheSquaredRadiusBlendTheirEntries)
{
    // Two pixels a unit, the centre at pixel (12, 8), the row a unit below
    // it; entry n at n units squared.
    LensTableRows::Row row;
    row.x0 = 10;
    row.units = 0.5f;
    row.cx = 6;
    row.cy = 4;
    row.v = 1;
    const std::vector<float> table = {1.0f, 1.5f, 2.0f, 4.0f};
    // Squared radii 2, 1.25, 1, 1.25, 2, 3.25 and 5 (past 3, the end).
    const std::vector<float> expected = {2, 0.75f * 1.5f + 0.25f * 2, 1.5f, 0.75f * 1.5f + 0.25f * 2, 2, 4, 4};
    std::vector<float> inverse(expected.size());
    LensTableRows::inverseGainsSquared(row, table.data(), 4, 1, int(expected.size()), inverse.data());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(inverse[i], expected[i], 1e-5f) << "pixel " << i;

    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937 random(13);
    std::vector<float> gains(1024);
    std::uniform_real_distribution<float> gain(1.0f, 40.0f);
    for (float& g : gains)
        g = gain(random);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A row through the middle, one near the corner, one far past the table
    // (the lanes spread over many entries) and one whose height is NaN.
    for (const float v : {0.0f, 0.7f, 40.0f, nan}) {
        for (const int count : {1, 7, 8, 9, 31, 200}) {
            const LensTableRows::Row wideRow = rowOf(-37, v);
            std::vector<float> wide(static_cast<size_t>(count)), plain(static_cast<size_t>(count));
            LensTableRows::inverseGainsSquaredWide(wideRow, gains.data(), 1024, 1023 / 1.8f, count, wide.data());
            LensTableRows::inverseGainsSquaredPlain(wideRow, gains.data(), 1024, 1023 / 1.8f, 0, count,
                                                    plain.data());
            for (int i = 0; i < count; ++i)
                ASSERT_TRUE(sameBits(wide[size_t(i)], plain[size_t(i)]))
                    << "pixel " << i << " of " << count << ", v " << v;
        }
    }
}

// Knots that end where an unreadable page begins.
class KnotsAtPageEnd
{
public:
    KnotsAtPageEnd()
    {
        page = size_t(sysconf(_SC_PAGESIZE));
        region = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region != MAP_FAILED)
            mprotect(static_cast<char*>(region) + page, page, PROT_NONE);
    }
    ~KnotsAtPageEnd()
    {
        if (region != MAP_FAILED)
            munmap(region, 2 * page);
    }
    bool ready() const { return region != MAP_FAILED; }
    // The last n floats before the guarded page, set to values.
    float* last(const std::vector<float>& values) const
    {
        float* knots = reinterpret_cast<float*>(static_cast<char*>(region) + page) - values.size();
        std::copy(values.begin(), values.end(), knots);
        return knots;
    }

private:
    size_t page = 0;
    void* region = MAP_FAILED;
};

// Values blended between knots step pixels apart: a straight line comes
// back exactly at every pixel, whatever the step and the first pixel's
// place between knots; the wide form gives the plain form's floats. The
// knots run exactly to the one after the last pixel, then the page ends.
TEST(LensTableRows, KnotsBlendLinearlyBetweenThem)
{
    const KnotsAtPageEnd guarded;
    ASSERT_TRUE(guarded.ready());
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(-3000, 3000);
    for (const int step : {2, 4, 8, 16}) {
        for (const int offset : {0, 1, step - 1, step, step + 3}) {
            for (const int count : {1, 7, 8, 9, 31, 200}) {
                const size_t knots = size_t((offset + count - 1) / step + 2);
                std::vector<float> line(knots), noise(knots);
                for (size_t q = 0; q < knots; ++q) {
                    line[q] = 1 + 3 * float(q);
                    noise[q] = value(random);
                }
                std::vector<float> out(static_cast<size_t>(count));
                LensTableRows::blendKnots(guarded.last(line), step, offset, count, out.data());
                for (int i = 0; i < count; ++i)
                    ASSERT_FLOAT_EQ(out[size_t(i)], 1 + 3 * float(offset + i) / float(step))
                        << "pixel " << i << ", step " << step << ", offset " << offset;
                if (!__builtin_cpu_supports("avx2"))
                    continue;
                std::vector<float> wide(static_cast<size_t>(count)), plain(static_cast<size_t>(count));
                const float* at = guarded.last(noise);
                LensTableRows::blendKnotsWide(at, step, offset, count, wide.data());
                LensTableRows::blendKnotsPlain(at, step, offset, 0, count, plain.data());
                for (int i = 0; i < count; ++i)
                    ASSERT_TRUE(sameBits(wide[size_t(i)], plain[size_t(i)]))
                        << "pixel " << i << " of " << count << ", step " << step << ", offset " << offset;
            }
        }
    }
}

// A row's table steps: where the radius, the distance from the centre in
// lens units, falls in the table, held within it for a
// radius past its end or NaN; the wide form gives the plain form's values.
TEST(LensTableRows, TableStepsFollowTheDistanceFromTheCentre)
{
    // Two pixels a unit, the centre at pixel (12, 8); this row lies a unit
    // below it. Eight entries span radii 0 to 3.5.
    LensTableRows::Row row;
    row.x0 = 10;
    row.units = 0.5f;
    row.cx = 6;
    row.cy = 4;
    row.v = 1;
    const int count = 4;
    std::vector<float> fractions(count);
    std::vector<int> steps(count);
    LensTableRows::tableSteps(row, 0, 2, 8, count, steps.data(), fractions.data());
    const float expectedRadii[count] = {std::sqrt(2.0f), std::sqrt(1.25f), 1, std::sqrt(1.25f)};
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(steps[size_t(i)], int(expectedRadii[i] * 2)) << "pixel " << i;
        EXPECT_NEAR(fractions[size_t(i)], expectedRadii[i] * 2 - float(steps[size_t(i)]), 1e-6f) << "pixel " << i;
    }

    if (!__builtin_cpu_supports("avx2"))
        GTEST_SKIP() << "this processor has no AVX2";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A row through the middle, one far past the table and one whose height is NaN.
    for (const float v : {0.0f, 0.31f, 40.0f, nan}) {
        for (const int length : {1, 7, 8, 9, 31, 200}) {
            const LensTableRows::Row wideRow = rowOf(-37, v);
            std::vector<float> wideFractions(static_cast<size_t>(length)), plainFractions(static_cast<size_t>(length));
            std::vector<int> wideSteps(static_cast<size_t>(length)), plainSteps(static_cast<size_t>(length));
            LensTableRows::tableStepsWide(wideRow, 0.001f, 3000, 4097, length, wideSteps.data(),
                                          wideFractions.data());
            LensTableRows::tableStepsPlain(wideRow, 0.001f, 3000, 4097, 0, length, plainSteps.data(),
                                           plainFractions.data());
            for (size_t i = 0; i < size_t(length); ++i) {
                ASSERT_EQ(wideSteps[i], plainSteps[i]) << "step " << i << " of " << length << ", v " << v;
                ASSERT_TRUE(sameBits(wideFractions[i], plainFractions[i]))
                    << "fraction " << i << " of " << length << ", v " << v;
            }
        }
    }
}
