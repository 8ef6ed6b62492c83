/*
 * Table-driven checks of readValues, which draws a set and a filter name out of JSON or XML bytes,
 * and of isPlainFolderName, which accepts or refuses a single name; neither test touches a file.
 */
#include "SettingsFileReader.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* name;
    QByteArray bytes;
    // The return value expected of readValues; when false, the set and filter of the row are never
    // compared.
    bool read;
    QString set;
    QString filter;
};

TEST(SettingsFileReader, ReadsTheSetAndFilterOfBothForms)
{
    // An empty filter is refused just like a missing one, and of two setting elements the first
    // wins: A and B, not C and D.
    const ReadCase cases[] = {
        {"a main-program preset", R"([{"header": {"set": "Lumivane X7", "filter": "Lumivane"}, "p": 1}])", true,
         "Lumivane X7", "Lumivane"},
        {"an Amplon 3 setting, nested", R"(<?xml version="1.0"?><root><x/><setting set="Amplon 3" filter="Amplon"/></root>)",
         true, "Amplon 3", "Amplon"},
        {"the first setting element counts", R"(<r><setting set="A" filter="B"/><setting set="C" filter="D"/></r>)",
         true, "A", "B"},
        {"an empty filter", R"([{"header": {"set": "Lumivane X7", "filter": ""}}])", false, "", ""},
        {"a filter that is no string", R"([{"header": {"set": "Lumivane X7", "filter": 3}}])", false, "", ""},
        {"no set attribute", R"(<r><setting filter="B"/></r>)", false, "", ""},
        {"no setting element", R"(<r><other set="A" filter="B"/></r>)", false, "", ""},
        {"an object at the top", R"({"header": {"set": "A", "filter": "B"}})", false, "", ""},
        {"an empty array", "[]", false, "", ""},
        {"a header that is no object", R"([{"header": "A"}])", false, "", ""},
        {"plain text", "notes about a shoot", false, "", ""},
        {"nothing", "", false, "", ""},
    };
    for (const ReadCase& c : cases) {
        // Declared anew for each row, so no result of an earlier row can satisfy a later one.
        QString set;
        QString filter;
        EXPECT_EQ(readValues(c.bytes, set, filter), c.read) << c.name;
        if (c.read) {
            EXPECT_EQ(set, c.set) << c.name;
            EXPECT_EQ(filter, c.filter) << c.name;
        }
    }
}

TEST(SettingsFileReader, AFolderNameIsOneCleanPathComponent)
{
    for (const char* plain : {"Lumivane", "Lumivane X7", "Amplon 3", "Black & White", "v1.2"})
        EXPECT_TRUE(isPlainFolderName(QString::fromUtf8(plain))) << plain;
    // Two adjacent dots are refused even inside a name (x..y), while the single one in v1.2
    // passes. The last literal is split because \x8eb would be read as one hex escape; its bytes
    // e2 80 8e are U+200E, an invisible direction mark.
    for (const char* unsafe : {"", "..", "../../.config/autostart", "a/b", "a\\b", ".hidden", "x..y", "tab\there",
                               "line\nfeed", "\x7f", "a\xe2\x80\x8e" "b"})
        EXPECT_FALSE(isPlainFolderName(QString::fromUtf8(unsafe))) << unsafe;
}

} // namespace
