/*
 * Checks text conversion between optional strings, UTF-8 and wide text, the lookup of numbered
 * strings, and the alert call. The conversions tell a missing string from an empty one, and badly
 * formed input ends as a missing string or empty text. The lookup tests fill the shared string
 * table first and clear their bundle afterwards; the alert test swaps in its own handler and puts
 * the old one back.
 */
#include "AlertHook.h"
#include "BFDisplayAlert.h"
#include "StringTable.h"

#include <gtest/gtest.h>

namespace
{
TEST(BFDisplayAlert, NoStringAndEmptyStringGiveEmptyText)
{
    EXPECT_EQ(SysCFStringRefToNarrow(std::nullopt), "");
    EXPECT_EQ(SysCFStringRefToNarrow(std::string()), "");
    EXPECT_EQ(SysCFStringRefToWide(std::nullopt), L"");
    EXPECT_EQ(SysCFStringRefToWide(std::string()), L"");
}

TEST(BFDisplayAlert, CharactersBeyondTheBasicPlaneRoundTrip)
{
    // The literal is split before b because a hex escape takes in every hex digit that follows, so
    // \x80b would be one escape. The bytes spell a, U+1F600, b and U+20AC, which makes 4 wide
    // characters where wchar_t has 32 bits.
    std::string const narrow = "a\xF0\x9F\x98\x80" "b\xE2\x82\xAC";
    SysString const text = SysNarrowToCFStringRef(narrow);
    ASSERT_TRUE(text.has_value());
    std::wstring const wide = SysCFStringRefToWide(text);
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(static_cast<char32_t>(wide[1]), 0x1F600u);
    EXPECT_EQ(SysCFStringRefToNarrow(SysWideToCFStringRef(wide)), narrow);
    EXPECT_EQ(SysWideToNSString(wide), narrow);
}

TEST(BFDisplayAlert, EmptyInputGivesTheEmptyTextNotNone)
{
    SysString const empty = SysNarrowToCFStringRef("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    ASSERT_TRUE(SysWideToCFStringRef(L"").has_value());
}

TEST(BFDisplayAlert, IllFormedInputGivesNoStringOrEmptyText)
{
    // 0xC3 opens a two-byte UTF-8 sequence, but ( is no continuation byte.
    std::string const notUtf8 = "ab\xC3(";
    EXPECT_FALSE(SysNarrowToCFStringRef(notUtf8).has_value());
    EXPECT_EQ(SysNarrowToNSString(notUtf8), "");
    std::wstring const surrogate{L'a', static_cast<wchar_t>(0xD800)};
    EXPECT_FALSE(SysWideToCFStringRef(surrogate).has_value());
    EXPECT_EQ(SysWideToNSString(surrogate), "");
}

TEST(BFDisplayAlert, EncodingMustMatchTheStringKind)
{
    SysString const text = std::string("abc");
    EXPECT_EQ(CFStringToSTLStringWithEncodingT<std::string>(text, kStringEncodingUTF8), "abc");
    EXPECT_EQ(CFStringToSTLStringWithEncodingT<std::wstring>(text, kStringEncodingUTF32LE), L"abc");
    // UTF-8 goes with string and UTF-32 with wstring; a crossed pair gives empty text, not
    // reinterpreted bytes.
    EXPECT_EQ(CFStringToSTLStringWithEncodingT<std::string>(text, kStringEncodingUTF32LE), "");
    EXPECT_EQ(CFStringToSTLStringWithEncodingT<std::wstring>(text, kStringEncodingUTF8), L"");
}

class StringResourceTest : public ::testing::Test
{
protected:
    static constexpr const char* kBundle = "com.lumivane.test.resources";
    void SetUp() override
    {
        StringTable::instance().SetString(kBundle, "Localizable", "string_12", "Twelve");
        StringTable::instance().SetString(kBundle, "Localizable", "string_-3", "Minus three");
        StringTable::instance().SetString(kBundle, "Other", "string_13", "Elsewhere");
    }
    // The table is one shared instance, so entries left behind would be visible to later tests.
    void TearDown() override { StringTable::instance().RemoveBundle(kBundle); }
};

TEST_F(StringResourceTest, LooksUpNumberedTexts)
{
    EXPECT_EQ(GetStringResource(12, kBundle), "Twelve");
    EXPECT_EQ(GetStringResource(-3, kBundle), "Minus three");
}

TEST_F(StringResourceTest, FallbackTexts)
{
    EXPECT_EQ(GetStringResource(12, "com.lumivane.no.such.bundle"), "string not found");
    EXPECT_EQ(GetStringResource(12, nullptr), "string not found");
    // A known bundle without the key gives a different text from an unknown or null bundle.
    EXPECT_EQ(GetStringResource(99, kBundle), "can't find");
    // Only the table "Localizable" is read.
    EXPECT_EQ(GetStringResource(13, kBundle), "can't find");
}

TEST(BFDisplayAlert, AlertGoesToTheInstalledHookAndBlocksUntilItReturns)
{
    std::vector<std::string> shown;
    // The handler captures shown by reference, so the previous one has to be back before shown
    // goes out of scope.
    AlertHook::Handler const previous = AlertHook::SetHandler(
        [&](const std::string& header, const std::string& message) {
            shown = {header, message};
            return true;
        });
    DisplayAlert("Lumivane X7", "The catalog could not be opened.", 42);
    AlertHook::SetHandler(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"Lumivane X7", "The catalog could not be opened."}));
}
} // namespace
