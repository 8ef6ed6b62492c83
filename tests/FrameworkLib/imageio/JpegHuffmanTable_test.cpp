// Huffman tables as a DHT segment gives them: the codes of the JPEG
// standard's example tables (Annex K), and counts that form no prefix code.
#include <gtest/gtest.h>

#include "JpegHuffmanTable.h"

#include <string>

namespace {

// The 16 bits that start with the code written as a bit string.
uint32_t peekOf(const std::string& code)
{
    uint32_t bits = 0;
    for (const char c : code)
        bits = (bits << 1) | uint32_t(c == '1');
    return bits << (16 - code.size());
}

TEST(JpegHuffmanTableTest, TheStandardDcTablesDecodeToTheirCategories)
{
    struct Case {
        const char* name;
        uint8_t counts[16];
        // The code of each category 0..11 (tables K.3 and K.4).
        const char* codes[12];
    };
    const Case cases[] = {
        {"luminance",
         {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
         {"00", "010", "011", "100", "101", "110", "1110", "11110", "111110", "1111110", "11111110", "111111110"}},
        // Codes longer than the lookup's bits.
        {"chrominance",
         {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         {"00", "01", "10", "110", "1110", "11110", "111110", "1111110", "11111110", "111111110", "1111111110",
          "11111111110"}},
    };
    const uint8_t symbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegHuffmanTable table;
        ASSERT_TRUE(table.build(c.counts, symbols, 12));
        for (int category = 0; category < 12; ++category) {
            const std::string code = c.codes[category];
            // Whatever follows the code does not change it.
            for (const char* tail : {"", "1111111", "0000000"}) {
                int length = 0;
                EXPECT_EQ(table.decode(peekOf((code + tail).substr(0, 16)), length), category) << code;
                EXPECT_EQ(length, int(code.size())) << code;
            }
        }
        // All ones is no code of either table.
        int length = -1;
        table.decode(0xFFFF, length);
        EXPECT_EQ(length, 0);
    }
}

TEST(JpegHuffmanTableTest, ACoefficientAndItsValueBitsAreReadAtOnce)
{
    // Three two-bit codes: 00 run 0 size 1, 01 run 2 size 3, 10 run 0 size 8.
    const uint8_t counts[16] = {0, 3};
    const uint8_t symbols[3] = {0x01, 0x23, 0x08};
    JpegHuffmanTable table;
    ASSERT_TRUE(table.build(counts, symbols, 3));
    struct Case {
        const char* bits;
        int value, run, length;
    };
    // Value bits with a leading 0 are negative: -(2^size - 1) + bits.
    const Case cases[] = {
        {"001", 1, 0, 3},
        {"000", -1, 0, 3},
        {"01101", 5, 2, 5},
        {"01010", -5, 2, 5},
        {"01111", 7, 2, 5},
        {"01000", -7, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const int32_t coefficient = table.coefficient(peekOf(std::string(c.bits) + "1010"));
        EXPECT_EQ(coefficient >> 16, c.value);
        EXPECT_EQ((coefficient >> 8) & 0xFF, c.run);
        EXPECT_EQ(coefficient & 0xFF, c.length);
    }
    // Ten bits in all: beyond the lookup, left to the symbol decode.
    EXPECT_EQ(table.coefficient(peekOf("1011111111")), 0);
}

TEST(JpegHuffmanTableTest, CountsThatFormNoPrefixCodeAreRefused)
{
    const uint8_t symbols[256] = {};
    struct Case {
        const char* name;
        uint8_t counts[16];
        int symbolCount;
    };
    const Case cases[] = {
        // Two one-bit codes leave no room for longer ones.
        {"codes after a full length", {2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 6},
        {"three one-bit codes", {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
        {"more than 256 symbols", {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0}, 510},
        {"counts beyond the symbols given", {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegHuffmanTable table;
        EXPECT_FALSE(table.build(c.counts, symbols, c.symbolCount));
    }
}

} // namespace
