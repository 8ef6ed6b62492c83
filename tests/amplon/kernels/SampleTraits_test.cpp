#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
