#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ExactDivider.h"

using amplon::ExactDivider;

// The quotient by multiplication must be the integer division's for every
// divisor a tile's width can take and every vertex number below 2^31: at
// the multiples of the divisor and one before them (where a product a hair
// too small or too large shows), at the top of the range, and at random.
TEST(ExactDivider, QuotientsAreThoseOfTheIntegerDivision)
{
    std::vector<uint32_t> const divisors = {1,    2,     3,     5,      7,         255,        256,       257,
                                            1000, 2999,  3000,  4095,   4096,      4097,       65535,     65536,
                                            65537, 100003, 1u << 20, 12345679, 1u << 30, (1u << 31) - 1, 1u << 31};
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> anyNumber(0, INT32_MAX);
    for (uint32_t d : divisors)
    {
        ExactDivider const divider(d);
        std::vector<int64_t> numbers = {0, 1, INT32_MAX, INT32_MAX - 1, int64_t(INT32_MAX) / d * d};
        for (int64_t k : {int64_t(1), int64_t(2), int64_t(3), int64_t(1000), int64_t(INT32_MAX) / d})
            for (int64_t delta : {-1, 0, 1})
                numbers.push_back(k * d + delta);
        for (int i = 0; i < 2000; ++i)
            numbers.push_back(anyNumber(random));
        for (int64_t n : numbers)
        {
            if (n < 0 || n > INT32_MAX)
                continue;
            ASSERT_EQ(divider.Quotient(int32_t(n)), int32_t(n / d)) << n << " / " << d;
        }
    }
}
