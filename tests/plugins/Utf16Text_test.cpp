// Texts between UTF-8 and the host's UTF-16 code units.

#include "Utf16Text.h"

#include <gtest/gtest.h>

using namespace hostplugin;

TEST(Utf16Text, Utf8BecomesCodeUnitsAndBack)
{
    struct Case
    {
        std::string text;
        std::u16string units;
        bool roundTrip;
    };
    const Case cases[] = {
        {"Ebene \xc3\xbc", u"Ebene \u00fc", true},
        {"\xe2\x82\xac", u"\u20ac", true},
        // Outside the basic plane: a surrogate pair.
        {"\xf0\x9d\x84\x9e", {char16_t(0xD834), char16_t(0xDD1E)}, true},
        // A byte that begins nothing and a sequence cut short.
        {"a\xff" "b", u"a\ufffdb", false},
        {"\xe2\x82", u"\ufffd\ufffd", false},
        // An encoded surrogate is no character.
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Utf16Text::fromUtf8(c.text), c.units) << c.text;
        if (c.roundTrip)
        {
            EXPECT_EQ(Utf16Text::toUtf8(c.units), c.text);
        }
    }
}
