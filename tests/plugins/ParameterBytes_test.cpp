/*
 * Pins down the byte form of a parameter map and how tolerant its reader is. An entry is a
 * four-byte key, a four-byte size, a one-byte tag and then the value, with no count or end mark
 * around the entries. Expected bytes are written out by hand through bytesOf, and read passes them
 * to unflatten. The result carries both the parameters and a complete flag, since a damaged tail
 * does not discard the entries before it.
 */
#include "FourCharCode.h"
#include "ParameterBytes.h"

#include <gtest/gtest.h>

using namespace hostplugin;

namespace {

// Takes ints so that characters and values such as 0xFF can stand in one list; each is cut to its
// low byte.
std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// The older flag changes where a text ends, as the test of text endings shows; the other tests use
// the default or expect the same result from both.
ParameterBytes::Result read(const std::vector<uint8_t>& bytes, bool older = false)
{
    return ParameterBytes::unflatten(bytes.data(), bytes.size(), older);
}

} // namespace

TEST(ParameterBytes, EntriesHaveTheirKeySizeTagAndValueInLittleEndian)
{
    // 'SsPS' = 0x53735053, written low byte first; n counts the zero.
    ParameterMap text;
    text.set(keys::SettingsText, std::string("abc"));
    EXPECT_EQ(ParameterBytes::flatten(text),
              bytesOf({0x53, 0x50, 0x73, 0x53, 4, 0, 0, 0, 0, 'a', 'b', 'c', 0}));

    ParameterMap flag;
    // The type handed to set decides the tag: 0 for text, 1 for double, 2 for int32_t, 3 for bool.
    // A bool still takes four value bytes.
    flag.set(1, true);
    EXPECT_EQ(ParameterBytes::flatten(flag), bytesOf({1, 0, 0, 0, 4, 0, 0, 0, 3, 1, 0, 0, 0}));

    // 1.0 is 0x3FF0000000000000.
    ParameterMap real;
    real.set(1, 1.0);
    EXPECT_EQ(ParameterBytes::flatten(real), bytesOf({1, 0, 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    // Keys in ascending order, whatever order they were set in.
    ParameterMap two;
    two.set(2, int32_t(-2));
    two.set(1, int32_t(7));
    EXPECT_EQ(ParameterBytes::flatten(two),
              bytesOf({1, 0, 0, 0, 4, 0, 0, 0, 2, 7, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 2, 0xFE, 0xFF, 0xFF, 0xFF}));

    EXPECT_TRUE(ParameterBytes::flatten(ParameterMap()).empty());
    EXPECT_TRUE(read({}).parameters.empty());
}

TEST(ParameterBytes, WhatIsFlattenedReadsBackTheSame)
{
    ParameterMap map;
    map.set(keys::SettingsText, std::string("{\"CFex\": 1}"));
    map.set(keys::NewLayer, int32_t(1));
    map.set(keys::SourceWidth, int32_t(1200));
    map.set(fourCharCode("SSha"), 37.5);
    map.set(fourCharCode("NLap"), false);
    const std::vector<uint8_t> bytes = ParameterBytes::flatten(map);
    // The text holds no zero inside, so both ways of ending it give the same string.
    for (bool older : {false, true})
    {
        const ParameterBytes::Result back = read(bytes, older);
        EXPECT_TRUE(back.complete);
        EXPECT_EQ(back.parameters, map);
    }
}

TEST(ParameterBytes, ALaterEntryOfAKeyWinsAndAnUnknownTagIsPassedByItsHeader)
{
    // key 1 = 5, key 1 = 6, a tag-7 header, then key 2 = 9.
    const auto bytes = bytesOf({1, 0, 0, 0, 4, 0, 0, 0, 2, 5, 0, 0, 0, //
                                1, 0, 0, 0, 4, 0, 0, 0, 2, 6, 0, 0, 0, //
                                3, 0, 0, 0, 0, 0, 0, 0, 7,             //
                                2, 0, 0, 0, 4, 0, 0, 0, 2, 9, 0, 0, 0});
    const ParameterBytes::Result back = read(bytes);
    EXPECT_TRUE(back.complete);
    // Key 3 is absent: its tag is unknown and its size 0, so the reader moves on by the nine
    // header bytes and still reports a complete read.
    ASSERT_EQ(back.parameters.size(), 2u);
    EXPECT_EQ(*back.parameters.get<int32_t>(1), 6);
    EXPECT_EQ(*back.parameters.get<int32_t>(2), 9);
}

TEST(ParameterBytes, TextEndsAtItsZeroOrAtItsSizeByPair)
{
    // n = 5 holding "ab", a zero and "cd".
    const auto bytes = bytesOf({1, 0, 0, 0, 5, 0, 0, 0, 0, 'a', 'b', 0, 'c', 'd'});
    EXPECT_EQ(*read(bytes, false).parameters.get<std::string>(1), "ab");
    // The older way takes n - 1 = 4 bytes whatever they hold, dropping the 'd'. The expected
    // string needs its explicit length, or it would end at the inner zero.
    EXPECT_EQ(*read(bytes, true).parameters.get<std::string>(1), std::string("ab\0c", 4));
}

TEST(ParameterBytes, ReadingStopsAtTheFirstEntryThatDoesNotFitAndKeepsWhatCameBefore)
{
    const auto good = bytesOf({1, 0, 0, 0, 4, 0, 0, 0, 2, 5, 0, 0, 0});
    struct Case
    {
        const char* what;
        std::vector<uint8_t> tail;
    };
    // Sizes are hostile to careless sums: 0xFFFFFFFF is -1 when signed, and 2**31 - 1 overflows a
    // signed 32-bit offset as soon as anything is added. A text of size 0 fails because its size
    // has to count the closing zero.
    const Case cases[] = {
        {"a value past the end", bytesOf({2, 0, 0, 0, 100, 0, 0, 0, 0, 'x'})},
        {"a negative size", bytesOf({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 'x'})},
        {"a size of 2**31 - 1", bytesOf({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 'x'})},
        {"an int of 8 bytes", bytesOf({2, 0, 0, 0, 8, 0, 0, 0, 2, 1, 2, 3, 4, 5, 6, 7, 8})},
        {"a double of 4 bytes", bytesOf({2, 0, 0, 0, 4, 0, 0, 0, 1, 1, 2, 3, 4})},
        {"a text without room for its zero", bytesOf({2, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"half a header", bytesOf({2, 0, 0, 0, 4})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        bytes.insert(bytes.end(), good.begin(), good.end()); // never reached
        const ParameterBytes::Result back = read(bytes);
        EXPECT_FALSE(back.complete);
        ASSERT_EQ(back.parameters.size(), 1u);
        EXPECT_EQ(*back.parameters.get<int32_t>(1), 5);
    }
}
