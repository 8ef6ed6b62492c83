/*
 * Checks how a 32-bit filter word is unpacked into a square pattern of colour codes, two bits for
 * each code with the lowest bits first. Each test makes a pattern of a given size, lets the
 * function fill it in place and compares the whole pattern.
 */
#include <gtest/gtest.h>

#include "FillCfaPatternFromFilters.h"

#include <cstdint>
#include <vector>

namespace {

using Pattern = std::vector<std::vector<int>>;

// The default fill of -1 is no colour code, so a cell that was never written shows up.
Pattern sized(int p, int fill = -1)
{
    return Pattern(size_t(p), std::vector<int>(size_t(p), fill));
}

Pattern repeatRows(int p, const std::vector<int>& even, const std::vector<int>& odd)
{
    Pattern pattern;
    for (int r = 0; r < p; ++r)
        pattern.push_back(r % 2 ? odd : even);
    return pattern;
}

// Every byte holds the codes 0, 1, 3, 2 for its groups 0 to 3.
constexpr uint32_t kBayerWithSecondGreen = 0xB4B4B4B4u;

} // namespace

// Here size 6 is filled as well, while a packed word leaves that size alone.
TEST(FillCfaPatternFromFilters, WordsWithoutAPackedPatternGiveCodeFour)
{
    for (uint32_t word : {0u, 5u, 999u}) {
        for (int p : {2, 4, 6}) {
            Pattern pattern = sized(p);
            FillCfaPatternFromFilters(word, 0, pattern);
            EXPECT_EQ(pattern, sized(p, 4)) << word << " " << p;
        }
    }
}

TEST(FillCfaPatternFromFilters, LayoutsAndTheFourthColour)
{
    struct Case {
        int p;
        int keepFourth;
        Pattern expected;
    };
    // Without the flag the second green, code 3, becomes 1.
    const Case cases[] = {
        {2, 0, {{0, 1}, {1, 2}}},
        {2, 1, {{0, 1}, {3, 2}}},
        {4, 0, repeatRows(4, {0, 1, 0, 1}, {1, 2, 1, 2})},
        {4, 1, repeatRows(4, {0, 1, 0, 1}, {3, 2, 3, 2})},
        // The 8-row layout keeps code 3 whatever the flag.
        {8, 0, repeatRows(8, {0, 1, 0, 1, 0, 1, 0, 1}, {3, 2, 3, 2, 3, 2, 3, 2})},
    };
    for (const Case& c : cases) {
        Pattern pattern = sized(c.p);
        FillCfaPatternFromFilters(kBayerWithSecondGreen, c.keepFourth, pattern);
        EXPECT_EQ(pattern, c.expected) << c.p << " " << c.keepFourth;
    }
}

TEST(FillCfaPatternFromFilters, FourRowLayoutTakesOneByteForEachBlock)
{
    // Bytes (low to high): blocks top-left, top-right, bottom-left, bottom-right.
    const uint32_t word = 0x00u | (0x55u << 8) | (0xAAu << 16) | (0xFFu << 24);
    Pattern pattern = sized(4);
    FillCfaPatternFromFilters(word, 1, pattern);
    // 0x55 is 01 four times, so the whole top right block gets code 1.
    const Pattern expected = {{0, 0, 1, 1}, {0, 0, 1, 1}, {2, 2, 3, 3}, {2, 2, 3, 3}};
    EXPECT_EQ(pattern, expected);
}

TEST(FillCfaPatternFromFilters, OtherSizesAreLeftAsTheyWere)
{
    // No expected code is 7, so any write would show.
    Pattern pattern = sized(6, 7);
    FillCfaPatternFromFilters(kBayerWithSecondGreen, 0, pattern);
    EXPECT_EQ(pattern, sized(6, 7));
}
