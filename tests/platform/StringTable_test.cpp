/*
 * Checks lookups in the process-wide string table by bundle, table and key. The tests share one
 * bundle name, so the fixture removes that bundle after each of them to keep texts from leaking
 * into the next.
 */
#include "StringTable.h"

#include <gtest/gtest.h>

namespace
{
class StringTableTest : public ::testing::Test
{
protected:
    void TearDown() override { StringTable::instance().RemoveBundle(kBundle); }
    static constexpr const char* kBundle = "com.lumivane.test.strings";
};

TEST_F(StringTableTest, FindsWhatWasSet)
{
    StringTable::instance().SetString(kBundle, "Localizable", "string_7", "Seven");
    EXPECT_TRUE(StringTable::instance().HasBundle(kBundle));
    EXPECT_EQ(StringTable::instance().Find(kBundle, "Localizable", "string_7"), std::string("Seven"));
}

TEST_F(StringTableTest, MissingBundleTableOrKeyGivesNothing)
{
    // With one text stored, each lookup below differs from it in just one part, so a miss can be
    // traced to that part.
    StringTable::instance().SetString(kBundle, "Localizable", "string_7", "Seven");
    EXPECT_FALSE(StringTable::instance().Find("com.lumivane.none", "Localizable", "string_7").has_value());
    EXPECT_FALSE(StringTable::instance().Find(kBundle, "Other", "string_7").has_value());
    EXPECT_FALSE(StringTable::instance().Find(kBundle, "Localizable", "string_8").has_value());
}

TEST_F(StringTableTest, BundleWithoutTextsExists)
{
    // A bundle counts as present without a single text.
    StringTable::instance().AddBundle(kBundle);
    EXPECT_TRUE(StringTable::instance().HasBundle(kBundle));
    StringTable::instance().RemoveBundle(kBundle);
    EXPECT_FALSE(StringTable::instance().HasBundle(kBundle));
}
} // namespace
