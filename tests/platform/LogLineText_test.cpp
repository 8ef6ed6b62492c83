#include "LogLineText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct Case
{
    std::string text;
    std::string logged;
};

TEST(LogLineText, ControlCharactersAndStrayBytesAreShownEscaped)
{
    const Case cases[] = {
        {"plain /shoot/a.jpg", "plain /shoot/a.jpg"},
        {"two\nlines.jpg", "two\\nlines.jpg"},
        {"cr\r.jpg tab\t.jpg", "cr\\r.jpg tab\\t.jpg"},
        {"bell\x07 esc\x1B[31m del\x7F", "bell\\x07 esc\\x1B[31m del\\x7F"},
        {"csi\xC2\x9B" "2J", "csi\\xC2\\x9B2J"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7"},
        {"latin\xE9.jpg", "latin\\xE9.jpg"},
        {"cut\xE2\x82", "cut\\xE2\\x82"},
        // A file name's stray bytes as the file name codec carries them.
        {"caf\xEF\x9F\xA9.jpg \xEF\x9E\x80", "caf\\xE9.jpg \\x80"},
        {"back\\slash", "back\\slash"},
        // Empty lines after a text forge nothing: the banner ends so.
        {"8< 8<\n\n\n", "8< 8<\n\n\n"},
        {"ends.jpg\n\nand more", "ends.jpg\\n\\nand more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogLineText::escaped(c.text), c.logged) << c.text;
}
} // namespace
