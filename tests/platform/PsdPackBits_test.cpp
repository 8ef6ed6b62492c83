/*
 * Checks the run-length coding of single rows in both directions against tables of exact bytes.
 * Each coding case is encoded and compared with its table entry, and that entry, not the encoder's
 * output, is then decoded, so an error shared by both directions cannot hide. Further tests feed
 * the decoder codings the encoder does not produce here, damaged input that it must refuse, and a
 * long mixed row. The caller gives the decoder the row's exact length, and a coding that yields
 * fewer or more bytes is an error.
 */
#include "PsdPackBits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes repeated(uint8_t value, size_t count)
{
    return Bytes(count, value);
}

// Takes the first row by value and appends to that copy, so the caller's row stays as it was.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct CodingCase
{
    const char* name;
    Bytes plain;
    Bytes coded;
};

class PsdPackBitsCoding : public ::testing::TestWithParam<CodingCase>
{
};

TEST_P(PsdPackBitsCoding, EncodesToTheTableAndDecodesBack)
{
    const CodingCase& c = GetParam();
    Bytes coded;
    PsdPackBits::encode(c.plain.data(), c.plain.size(), coded);
    EXPECT_EQ(coded, c.coded);
    EXPECT_LE(coded.size(), PsdPackBits::maxEncodedSize(c.plain.size()));

    // 0xEE occurs in none of the plain rows, so a byte the decoder leaves unwritten shows in the
    // comparison.
    Bytes decoded(c.plain.size(), 0xEE);
    ASSERT_TRUE(PsdPackBits::decode(c.coded.data(), c.coded.size(), decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, c.plain);
}

// A header up to 127 announces that many literal bytes plus one; from 129 on, the next byte is
// repeated 257 minus header times. So 253 means four, and 130 equal bytes become 129 (128 times)
// and 255 (twice).
INSTANTIATE_TEST_SUITE_P(
    Table, PsdPackBitsCoding,
    ::testing::Values(
        CodingCase{"empty", {}, {}},
        CodingCase{"single", {7}, {0, 7}},
        CodingCase{"literal", {1, 2, 3}, {2, 1, 2, 3}},
        CodingCase{"run", {5, 5, 5, 5}, {253, 5}},
        CodingCase{"pairAtEnd", {9, 9}, {255, 9}},
        CodingCase{"literalThenRun", {1, 2, 4, 4, 4}, {1, 1, 2, 254, 4}},
        CodingCase{"pairInsideLiteral", {1, 1, 2, 3}, {3, 1, 1, 2, 3}},
        CodingCase{"longRun", repeated(3, 130), {129, 3, 255, 3}},
        CodingCase{"runOf128", repeated(0, 128), {129, 0}},
        CodingCase{"longLiteral",
                   [] {
                       Bytes b;
                       for (int i = 0; i < 129; ++i)
                           b.push_back(uint8_t(i));
                       return b;
                   }(),
                   [] {
                       // 129 different bytes exceed one literal's 128: header 127 takes 0 to 127,
                       // then header 0 carries the single byte 128.
                       Bytes b{127};
                       for (int i = 0; i < 128; ++i)
                           b.push_back(uint8_t(i));
                       b.push_back(0);
                       b.push_back(128);
                       return b;
                   }()}),
    [](const ::testing::TestParamInfo<CodingCase>& info) { return std::string(info.param.name); });

TEST(PsdPackBits, DecodesForeignCodingsWithNoOpHeaders)
{
    // 128 is skipped wherever it appears.
    const Bytes coded{128, 1, 10, 20, 128, 254, 30, 128};
    Bytes decoded(5);
    ASSERT_TRUE(PsdPackBits::decode(coded.data(), coded.size(), decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, (Bytes{10, 20, 30, 30, 30}));
}

struct BadCase
{
    const char* name;
    Bytes coded;
    size_t rowBytes;
};

class PsdPackBitsDamage : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(PsdPackBitsDamage, RefusesWithoutWritingPastTheRow)
{
    const BadCase& c = GetParam();
    // A guard byte after the row shows any overrun.
    Bytes output(c.rowBytes + 1, 0xAB);
    // In turn: four repeats for a row of 3, four literals for a row of 2, input ending inside a
    // literal, a run with no value, too few bytes for the row, and a second literal after the row
    // is full.
    EXPECT_FALSE(PsdPackBits::decode(c.coded.data(), c.coded.size(), output.data(), c.rowBytes));
    EXPECT_EQ(output.back(), 0xAB);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PsdPackBitsDamage,
    ::testing::Values(BadCase{"runPastRow", {253, 1}, 3},
                      BadCase{"literalPastRow", {3, 1, 2, 3, 4}, 2},
                      BadCase{"literalInputShort", {3, 1, 2}, 4},
                      BadCase{"runWithoutValue", {253}, 4},
                      BadCase{"inputEndsEarly", {0, 1}, 2},
                      BadCase{"leftOver", {0, 1, 0, 2}, 1},
                      BadCase{"emptyInput", {}, 1}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(PsdPackBits, RoundTripsMixedRows)
{
    Bytes row;
    // Seven equal bytes alternate with fourteen changing ones, and the 300 zeros added below need
    // more than one run of 128.
    for (int i = 0; i < 1000; ++i)
        row.push_back(uint8_t((i / 7) % 3 == 0 ? 42 : (i * 37) & 0xFF));
    row = concat(row, repeated(0, 300));
    Bytes coded;
    PsdPackBits::encode(row.data(), row.size(), coded);
    EXPECT_LE(coded.size(), PsdPackBits::maxEncodedSize(row.size()));
    Bytes decoded(row.size());
    ASSERT_TRUE(PsdPackBits::decode(coded.data(), coded.size(), decoded.data(), decoded.size()));
    EXPECT_EQ(decoded, row);
}
}  // namespace
