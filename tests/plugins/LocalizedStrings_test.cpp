#include "LocalizedStrings.h"

#include <gtest/gtest.h>

#include <set>

using automation::LocalizedStrings;

// The alert message and the three refusals each have a text of their own;
// a number the table lacks gives the lookup's "can't find".
TEST(LocalizedStrings, EachAlertTextIsItsOwnAndOthersAreNotFound)
{
    std::set<std::string> texts;
    for (int number : {2, 3, 4, 5})
    {
        const std::string text = LocalizedStrings::text(number);
        EXPECT_FALSE(text.empty()) << number;
        EXPECT_NE(text, "can't find") << number;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 4u);
    for (int number : {0, 1, 6, -2})
        EXPECT_EQ(LocalizedStrings::text(number), "can't find") << number;
}
