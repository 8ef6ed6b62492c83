#include "GradPyrRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{

bool hasWideForm()
{
    return __builtin_cpu_supports("avx2");
}

bool hasWideExponential()
{
    return GradPyrRows::supportsWideExponential();
}

}  // namespace

// The wide exponential against the exponential: relatively within 2e-7 where
// the value is a normal float, 0 where it would be below, NaN kept, x and y
// components both read; then against std::exp on a long field whose rest
// past the last group of eight takes the plain path.
TEST(GradPyrRows, WideLinkCoefficientsFollowTheExponential)
{
    if (!hasWideExponential())
        GTEST_SKIP() << "no AVX2 with fused multiply-add on this processor";
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // exp(-g) in double precision is the reference; below the smallest
    // normal float the wide form gives 0, above 88 it holds at exp(88).
    float const strengths[] = {0.0f, -0.0f, 1.0f, 0.5f, 0.34657359f, 10.0f, 87.0f, 87.3f, 90.0f, 1e30f,
                               std::numeric_limits<float>::infinity(), -88.0f, -1000.0f};
    auto reference = [](float g) {
        double const e = std::exp(-std::max(double(g), -88.0));
        return e < double(std::numeric_limits<float>::min()) ? 0.0 : e;
    };
    for (bool useY : {false, true})
    {
        std::vector<EdgePair> field;
        for (float g : strengths)
            field.push_back(useY ? EdgePair{nan, g} : EdgePair{g, nan});
        field.push_back(useY ? EdgePair{0.0f, nan} : EdgePair{nan, 0.0f});
        // Two groups of eight, so that every entry takes the vector path.
        field.resize(16, EdgePair{0.0f, 0.0f});
        std::vector<float> out(field.size(), -1.0f);
        GradPyrRows::linkCoefficientsWide(out.data(), field.data(), useY, field.size(), 1.0f);
        for (size_t i = 0; i < std::size(strengths); ++i)
        {
            SCOPED_TRACE(testing::Message() << "g " << strengths[i] << (useY ? " y" : " x"));
            double const expected = reference(strengths[i]);
            if (expected == 0.0)
                EXPECT_EQ(out[i], 0.0f);
            else
                EXPECT_NEAR(out[i], expected, 2e-7 * expected);
        }
        EXPECT_TRUE(std::isnan(out[std::size(strengths)]));
    }

    // Strengths as the smoothing meets them, with the coefficients it uses.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> strength(0.0f, 0.2f);
    std::vector<EdgePair> field(1003);
    for (EdgePair& e : field)
        e = {strength(random), strength(random)};
    for (float coefficient : {0.1f, 45.5f, 401.0f, 1001.0f})
    {
        std::vector<float> wide(field.size()), plain(field.size());
        GradPyrRows::linkCoefficientsWide(wide.data(), field.data(), true, field.size(), coefficient);
        GradPyrRows::linkCoefficientsPlain(plain.data(), field.data(), true, 0, field.size(), coefficient);
        for (size_t i = 0; i < field.size(); ++i)
        {
            if (plain[i] < std::numeric_limits<float>::min())
                EXPECT_LE(wide[i], std::numeric_limits<float>::min()) << coefficient << " " << i;
            else
                EXPECT_NEAR(wide[i], plain[i], 2e-7f * plain[i]) << coefficient << " " << i;
        }
    }
}

// The wide blend gives the plain one's floats, the rest past the last group
// of eight included.
TEST(GradPyrRows, WideBlendEqualsThePlainOne)
{
    if (!hasWideForm())
        GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), link(0.0f, 1.0f);
    for (int count : {0, 5, 8, 29})
    {
        std::vector<float> target(static_cast<size_t>(count)), neighbour(target.size()), a(target.size());
        for (int i = 0; i < count; ++i)
        {
            target[size_t(i)] = value(random);
            neighbour[size_t(i)] = value(random);
            a[size_t(i)] = link(random);
        }
        std::vector<float> plain = target;
        GradPyrRows::blendPlain(plain.data(), neighbour.data(), a.data(), 0, count);
        GradPyrRows::blendWide(target.data(), neighbour.data(), a.data(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(target[size_t(i)], plain[size_t(i)]) << count << " " << i;
    }
}

// Three channels with one link a pixel: each sample is blended with its
// own pixel's link, the wide form giving the plain one's floats, the rest
// past the last group of eight included.
TEST(GradPyrRows, ThreeChannelBlendTakesEachPixelsLinkForAllItsSamples)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), link(0.0f, 1.0f);
    for (int count : {0, 3, 8, 16, 29})
    {
        std::vector<float> target(3 * static_cast<size_t>(count)), neighbour(target.size()), a(static_cast<size_t>(count));
        for (float& t : target)
            t = value(random);
        for (float& n : neighbour)
            n = value(random);
        for (float& k : a)
            k = link(random);
        std::vector<float> plain = target;
        GradPyrRows::blendThreePlain(plain.data(), neighbour.data(), a.data(), 0, count);
        for (size_t i = 0; i < target.size(); ++i)
        {
            float const k = a[i / 3];
            EXPECT_EQ(plain[i], (neighbour[i] * k + target[i]) / (k + 1.0f)) << count << " " << i;
        }
        if (!hasWideForm())
            continue;
        std::vector<float> wide = target;
        GradPyrRows::blendThreeWide(wide.data(), neighbour.data(), a.data(), count);
        for (size_t i = 0; i < target.size(); ++i)
            EXPECT_EQ(wide[i], plain[i]) << count << " " << i;
    }
}

// The wide power against std::pow in double precision: relatively within
// 1e-6 (1 + |power log base|) for normal bases (the error of the logarithm
// grows with the exponent it makes), 0 for a base of 0 or below the
// smallest normal float, at powers the luma combination uses (7.65 / (e + 1),
// e in 1 .. 101).
TEST(GradPyrRows, WideEdgePowersFollowThePower)
{
    if (!hasWideExponential())
        GTEST_SKIP() << "no AVX2 with fused multiply-add on this processor";
    std::vector<EdgePair> field = {{0.0f, 0.0f},   {1.0f, 1.0f},     {0.3f, 0.4f},     {1e-3f, 0.0f},
                                   {2.0f, 3.0f},   {1e-20f, 1e-20f}, {1e-19f, 0.0f},   {0.70710678f, 0.0f},
                                   {5e-3f, 2e-3f}, {1e-30f, 0.0f},   {0.01f, 0.02f}, {0.1f, 0.0f}};
    std::mt19937 random(3);
    std::uniform_real_distribution<float> strength(0.0f, 0.3f);
    for (int i = 0; i < 997; ++i)
        field.push_back({strength(random), strength(random)});
    for (float power : {7.65f / 102.0f, 7.65f / 41.0f, 7.65f / 2.0f})
    {
        std::vector<float> out(field.size(), -1.0f);
        GradPyrRows::edgePowersWide(out.data(), field.data(), field.size(), power);
        for (size_t i = 0; i < field.size(); ++i)
        {
            float const base = (field[i].x * field[i].x + field[i].y * field[i].y) * 0.5f;
            SCOPED_TRACE(testing::Message() << "base " << base << " power " << power);
            if (base < std::numeric_limits<float>::min())
                EXPECT_EQ(out[i], 0.0f);
            else
            {
                double const expected = std::pow(double(base), double(power));
                double const spread = 1.0 + std::fabs(double(power) * std::log(double(base)));
                EXPECT_NEAR(out[i], expected, 1e-6 * spread * expected);
            }
        }
    }
}

// Sixteen coefficients at a time, x and y, a NaN and the range's ends: the eight-wide floats, bit for bit.
TEST(GradPyrRows, SixteenWideCoefficientsAreTheEightWideOnes)
{
    if (!GradPyrRows::supportsSixteenWide() || !GradPyrRows::supportsWideExponential())
        GTEST_SKIP() << "no AVX-512 on this processor";
    std::mt19937 random(9);
    std::uniform_real_distribution<float> strength(-0.1f, 0.3f);
    std::vector<EdgePair> field(75);
    for (EdgePair& e : field)
        e = {strength(random), strength(random)};
    field[3] = {std::numeric_limits<float>::quiet_NaN(), 200.0f};
    field[20] = {-100.0f, 1e-30f};
    for (bool useY : {false, true})
        for (float coefficient : {1.0f, 401.0f})
            for (size_t count : {size_t(16), size_t(40), field.size()})
            {
                SCOPED_TRACE(testing::Message() << useY << " " << coefficient << " " << count);
                std::vector<float> sixteen(count, -1.0f), eight(count, -1.0f);
                size_t const done =
                    GradPyrRows::linkCoefficientsSixteen(sixteen.data(), field.data(), useY, count, coefficient);
                EXPECT_EQ(done, count - count % 16);
                // The eight-wide form alone, a group at a time.
                for (size_t i = 0; i + 8 <= count; i += 8)
                {
                    std::vector<float> group(16);
                    GradPyrRows::linkCoefficientsWide(group.data(), field.data() + i, useY, 8, coefficient);
                    std::copy(group.begin(), group.begin() + 8, eight.begin() + ptrdiff_t(i));
                }
                for (size_t i = 0; i < done; ++i)
                    ASSERT_EQ(std::memcmp(&sixteen[i], &eight[i], sizeof(float)), 0) << i;
                // Nothing past the whole groups.
                if (done < count)
                {
                    EXPECT_EQ(sixteen[done], -1.0f);
                }
            }
}

// Eight or sixteen rows in one vector against the steps one by one, row by
// row: both directions and both link offsets, runs of columns that end on a
// whole block of eight and past one, and a run of fewer than eight.
TEST(GradPyrRows, EightAndSixteenRowsAtOnceEqualTheStepsOneByOne)
{
    if (!GradPyrRows::supportsEightRows())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Pass
    {
        int w;
        int firstColumn, lastColumn, dc, ac;
    };
    Pass const passes[] = {{40, 1, 38, -1, -1}, {40, 38, 0, 1, 0}, {17, 1, 8, -1, -1},
                           {17, 15, 0, 1, 0},   {9, 1, 5, -1, -1},  {26, 24, 1, 1, 0}};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(0.0f, 1.0f), link(0.0f, 3.0f);
    for (int rows : {8, 16})
        for (Pass const& pass : passes)
        {
            SCOPED_TRACE(testing::Message() << rows << " rows " << pass.w << " wide, " << pass.firstColumn << " .. "
                                            << pass.lastColumn);
            size_t const stride = size_t(pass.w) + 3;  // rows with a gap after them
            std::vector<float> pixels(size_t(rows) * stride), links(size_t(rows) * stride);
            for (float& v : pixels)
                v = value(random);
            for (float& a : links)
                a = link(random);
            std::vector<float> expected = pixels;
            int const step = pass.firstColumn <= pass.lastColumn ? 1 : -1;
            for (int j = 0; j < rows; ++j)
                for (int c = pass.firstColumn;; c += step)
                {
                    float* const row = expected.data() + size_t(j) * stride;
                    float const a = links[size_t(j) * stride + size_t(c + pass.ac)];
                    row[c] = (row[c + pass.dc] * a + row[c]) / (a + 1.0f);
                    if (c == pass.lastColumn)
                        break;
                }
            if (rows == 8)
                GradPyrRows::alongEightRowsWide(pixels.data(), links.data(), stride, pass.firstColumn,
                                                pass.lastColumn, pass.dc, pass.ac);
            else
                GradPyrRows::alongSixteenRowsWide(pixels.data(), links.data(), stride, pass.firstColumn,
                                                  pass.lastColumn, pass.dc, pass.ac);
            for (size_t i = 0; i < pixels.size(); ++i)
                ASSERT_EQ(pixels[i], expected[i]) << "row " << i / stride << " column " << i % stride;
        }
}

// Eight rows of three-channel pixels at once: every sample as the steps one
// by one give it with its pixel's link, forwards and backwards, the pixels
// outside the pass untouched.
TEST(GradPyrRows, EightRowsOfThreeChannelsAtOnceEqualTheStepsOneByOne)
{
    if (!GradPyrRows::supportsEightRows())
        GTEST_SKIP() << "no AVX2 on this processor";
    struct Pass
    {
        int w;
        int firstColumn, lastColumn, dc, ac;
    };
    Pass const passes[] = {{40, 1, 38, -1, -1}, {40, 38, 0, 1, 0}, {2, 0, 0, 1, 0}, {3, 1, 1, -1, -1}};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f), link(0.0f, 3.0f);
    constexpr int rows = 8;
    for (Pass const& pass : passes)
    {
        SCOPED_TRACE(testing::Message() << pass.w << " wide, " << pass.firstColumn << " .. " << pass.lastColumn);
        size_t const stride = size_t(pass.w);
        std::vector<float> pixels(size_t(rows) * stride * 3), links(size_t(rows) * stride);
        for (float& v : pixels)
            v = value(random);
        for (float& a : links)
            a = link(random);
        std::vector<float> expected = pixels;
        int const step = pass.firstColumn <= pass.lastColumn ? 1 : -1;
        for (int j = 0; j < rows; ++j)
            for (int c = pass.firstColumn;; c += step)
            {
                float* const row = expected.data() + size_t(j) * stride * 3;
                float const a = links[size_t(j) * stride + size_t(c + pass.ac)];
                for (int k = 0; k < 3; ++k)
                    row[3 * c + k] = (row[3 * (c + pass.dc) + k] * a + row[3 * c + k]) / (a + 1.0f);
                if (c == pass.lastColumn)
                    break;
            }
        GradPyrRows::alongEightRowsThreeWide(pixels.data(), links.data(), stride, pass.firstColumn, pass.lastColumn,
                                             pass.dc, pass.ac);
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(pixels[i], expected[i]) << "row " << i / (stride * 3) << " sample " << i % (stride * 3);
    }
}
