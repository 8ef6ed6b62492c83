#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "RoundedSamples.h"
#include "SampleTraits.h"

using namespace amplon;

// Worked by hand: trunc(clamp(v + 0.5, 0, full)), NaN 0.
TEST(SampleTraits, FloatResultsRoundToTheNearestLevelWithinRange)
{
    float const inf = std::numeric_limits<float>::infinity();
    struct Case { float v; int sixteen, eight; };
    Case const cases[] = {
        {-1.0f, 0, 0},        {-0.5f, 0, 0},          {-0.4f, 0, 0},         {0.49999997f, 0, 0},
        {0.5f, 1, 1},         {1.4999999f, 1, 1},     {2.5f, 3, 3},          {254.49998f, 254, 254},
        {254.5f, 255, 255},   {300.0f, 300, 255},     {32767.498f, 32767, 255}, {32767.5f, 32768, 255},
        {40000.0f, 32768, 255}, {inf, 32768, 255},    {-inf, 0, 0},          {std::nanf(""), 0, 0},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(SampleTraits<unsigned short>::FromFloat(c.v), c.sixteen) << c.v;
        EXPECT_EQ(SampleTraits<unsigned char>::FromFloat(c.v), c.eight) << c.v;
    }
}

// The single-precision form must give the bits of the double one for every
// float: a sweep of bit patterns over the whole range, and every value near
// each half level below 300.
TEST(SampleTraits, FloatConversionMatchesTheDoubleOneEverywhere)
{
    auto check = [](float v) {
        ASSERT_EQ(SampleTraits<unsigned short>::FromFloat(v), SampleTraits<unsigned short>::FromReal(double(v))) << v;
        ASSERT_EQ(SampleTraits<unsigned char>::FromFloat(v), SampleTraits<unsigned char>::FromReal(double(v))) << v;
    };
    for (uint64_t bits = 0; bits < (uint64_t(1) << 32); bits += 65537)
    {
        uint32_t const b = uint32_t(bits);
        float v;
        std::memcpy(&v, &b, sizeof v);
        check(v);
    }
    for (int level = -2; level < 300; ++level)
    {
        float v = float(level) + 0.5f;
        for (int k = 0; k < 8; ++k)
            v = std::nextafter(v, -1e9f);
        for (int k = 0; k < 16; ++k, v = std::nextafter(v, 1e9f))
            check(v);
    }
    check(32767.5f);
    check(std::nextafter(32767.5f, 0.0f));
}

// The eight-lane loops against the per-sample rule, at every length up to
// three blocks (the tail included) and with factors and terms that reach
// both limits, halves, infinities and NaN.
TEST(RoundedSamples, VectorLoopsGiveThePerSampleRule)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const values[] = {1.0f, 0.5f, 1.00003f, -1.0f, 2.0f, inf, -inf, std::nanf(""), 0.99998f, 1.5f, 0.0f, 3.7f, 0.25f};
    auto sample = [](int j, int full) { return (j * 7919 + 13) % (full + 1); };
    for (int64_t n = 0; n <= 24; ++n)
    {
        std::vector<float> v(size_t(n) + 1);
        std::vector<unsigned short> s16(size_t(n) + 1), e16(size_t(n) + 1);
        std::vector<unsigned char> s8(size_t(n) + 1), e8(size_t(n) + 1);
        for (bool multiply : {true, false})
        {
            for (int64_t j = 0; j <= n; ++j)
            {
                v[size_t(j)] = multiply ? values[j % 13] : (values[j % 13] - 1.0f) * 300.5f;
                s16[size_t(j)] = static_cast<unsigned short>(sample(int(j), 32768));
                s8[size_t(j)] = static_cast<unsigned char>(sample(int(j), 255));
                float const x16 = multiply ? float(s16[size_t(j)]) * v[size_t(j)] : float(s16[size_t(j)]) + v[size_t(j)];
                float const x8 = multiply ? float(s8[size_t(j)]) * v[size_t(j)] : float(s8[size_t(j)]) + v[size_t(j)];
                // The sample past the end stays as it is.
                e16[size_t(j)] = j < n ? SampleTraits<unsigned short>::FromReal(double(x16)) : s16[size_t(j)];
                e8[size_t(j)] = j < n ? SampleTraits<unsigned char>::FromReal(double(x8)) : s8[size_t(j)];
            }
            if (multiply)
            {
                RoundedSamples::Scale(s16.data(), v.data(), n);
                RoundedSamples::Scale(s8.data(), v.data(), n);
            }
            else
            {
                RoundedSamples::Add(s16.data(), v.data(), n);
                RoundedSamples::Add(s8.data(), v.data(), n);
            }
            EXPECT_EQ(s16, e16) << n << (multiply ? " scaled" : " added");
            EXPECT_EQ(s8, e8) << n << (multiply ? " scaled" : " added");
        }
    }
}
