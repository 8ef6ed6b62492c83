#include "OneShotDeflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Empty, tiny, smooth and noisy inputs: zlib's own inflate gives back every
// byte, and what was in the output before stays in front of the stream.
TEST(OneShotDeflate, ZlibInflatesEveryStreamBackToItsInput)
{
    struct Case
    {
        const char* name;
        size_t size;
        bool noisy;
    };
    for (const Case& c : {Case{"empty", 0, false}, Case{"oneByte", 1, false}, Case{"smooth", size_t(9) << 20, false},
                          Case{"noisy", size_t(3) << 20, true}}) {
        SCOPED_TRACE(c.name);
        Bytes input(c.size);
        uint32_t state = 7;
        for (size_t i = 0; i < input.size(); ++i) {
            state = state * 1103515245u + 12345u;
            input[i] = c.noisy ? uint8_t(state >> 24) : uint8_t((i / 6) % 251);
        }
        Bytes coded{0xAB, 0xCD};
        ASSERT_TRUE(OneShotDeflate::deflate(input.data(), input.size(), coded));
        ASSERT_GT(coded.size(), 2u);
        EXPECT_EQ(coded[0], 0xAB);
        EXPECT_EQ(coded[1], 0xCD);
        Bytes output(input.size() + 1);
        uLongf length = uLongf(output.size());
        ASSERT_EQ(uncompress(output.data(), &length, coded.data() + 2, uLong(coded.size() - 2)), Z_OK);
        ASSERT_EQ(length, uLongf(input.size()));
        output.resize(length);
        EXPECT_TRUE(output == input);
    }
}
}  // namespace
