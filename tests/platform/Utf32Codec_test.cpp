/*
 * Holds Utf32Codec to strict conversion between UTF-8 bytes and wide strings with one code point
 * per element. Ill-formed byte strings go through a parameterised test one case at a time, while
 * the other tests decode, encode and round-trip well-formed text. Refusal is an empty optional,
 * which stays distinct from an optional holding an empty string. The expected values need a 32-bit
 * wchar_t, as on Linux, since code points above 0xFFFF must fit in one element.
 */
#include "Utf32Codec.h"

#include <gtest/gtest.h>

namespace
{
struct Utf8Case
{
    // Becomes the suffix of the generated test's name, so it must be unique in the list and hold
    // only letters, digits or underscores.
    const char* name;
    std::string bytes;
};

class RejectedUtf8 : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(RejectedUtf8, GivesNoString)
{
    EXPECT_FALSE(Utf32Codec::Utf8ToUtf32(GetParam().bytes).has_value());
    EXPECT_FALSE(Utf32Codec::IsValidUtf8(GetParam().bytes));
}

// By plain bit arithmetic C0 AF would give 0x2F, which fits in one byte, ED A0 80 gives 0xD800 and
// F4 90 80 80 gives 0x110000, one past the last code point. The last literal is split because a
// hex escape takes in every hex digit after it, and "A" is one.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, RejectedUtf8,
    ::testing::Values(Utf8Case{"StrayContinuation", "a\x80"}, Utf8Case{"TruncatedTwoByte", "\xC3"},
                      Utf8Case{"TruncatedFourByte", "\xF0\x9F\x98"}, Utf8Case{"OverlongSlash", "\xC0\xAF"},
                      Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF"}, Utf8Case{"OverlongFourByte", "\xF0\x80\x80\xAF"},
                      Utf8Case{"EncodedSurrogate", "\xED\xA0\x80"}, Utf8Case{"AboveUnicode", "\xF4\x90\x80\x80"},
                      Utf8Case{"InvalidLeadFE", "\xFE"}, Utf8Case{"LeadThenAscii", "\xE2\x82" "A"}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Utf32Codec, DecodesEveryLength)
{
    // "A", e acute, euro sign, grinning face.
    std::optional<std::wstring> const wide = Utf32Codec::Utf8ToUtf32("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, (std::wstring{L'A', static_cast<wchar_t>(0xE9), static_cast<wchar_t>(0x20AC),
                                   static_cast<wchar_t>(0x1F600)}));
}

TEST(Utf32Codec, CharacterOutsideBasicPlaneIsOneWideCharacter)
{
    std::string const text = "x\xF0\x9D\x84\x9Ey"; // musical G clef
    std::optional<std::wstring> const wide = Utf32Codec::Utf8ToUtf32(text);
    ASSERT_TRUE(wide.has_value());
    ASSERT_EQ(wide->size(), 3u);
    EXPECT_EQ(static_cast<char32_t>((*wide)[1]), 0x1D11Eu);
    EXPECT_EQ(Utf32Codec::Utf32ToUtf8(*wide), text);
}

TEST(Utf32Codec, RoundTripsBoundaryCharacters)
{
    // Both sides of each change in encoded length, and both edges of the surrogate gap. The
    // initializer list keeps the leading zero as a character instead of ending the string there.
    std::wstring const wide{static_cast<wchar_t>(0x0),    static_cast<wchar_t>(0x7F),   static_cast<wchar_t>(0x80),
                            static_cast<wchar_t>(0x7FF),  static_cast<wchar_t>(0x800),  static_cast<wchar_t>(0xD7FF),
                            static_cast<wchar_t>(0xE000), static_cast<wchar_t>(0xFFFF), static_cast<wchar_t>(0x10000),
                            static_cast<wchar_t>(0x10FFFF)};
    std::optional<std::string> const narrow = Utf32Codec::Utf32ToUtf8(wide);
    ASSERT_TRUE(narrow.has_value());
    EXPECT_EQ(narrow->size(), 1u + 1 + 2 + 2 + 3 + 3 + 3 + 3 + 4 + 4);
    EXPECT_EQ(Utf32Codec::Utf8ToUtf32(*narrow), wide);
}

TEST(Utf32Codec, RejectsSurrogatesAndOutOfRangeWideCharacters)
{
    for (char32_t bad : {char32_t(0xD800), char32_t(0xDBFF), char32_t(0xDC00), char32_t(0xDFFF), char32_t(0x110000)})
    {
        std::wstring const wide{L'a', static_cast<wchar_t>(bad)};
        EXPECT_FALSE(Utf32Codec::Utf32ToUtf8(wide).has_value()) << std::hex << static_cast<uint32_t>(bad);
    }
    // Read as unsigned this is 0xFFFFFFFF; a signed check against the upper bound alone would let
    // it through.
    EXPECT_FALSE(Utf32Codec::Utf32ToUtf8(std::wstring{static_cast<wchar_t>(-1)}).has_value());
}

TEST(Utf32Codec, EmptyInputIsAnEmptyString)
{
    EXPECT_EQ(Utf32Codec::Utf8ToUtf32(""), std::wstring());
    EXPECT_EQ(Utf32Codec::Utf32ToUtf8(L""), std::string());
}
} // namespace
