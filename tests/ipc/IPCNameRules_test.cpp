/*
 * Feeds fixed strings to the IPC name rules and compares the verdicts for object names, channel
 * names and process ids. The two larger tests loop over a table of inputs with their expected
 * results, so a new case is one more row.
 */
#include "IPCNameRules.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct NameCase
{
    std::string name;
    bool valid;
};

TEST(IPCNameRulesTest, ObjectNames)
{
    // The row with the embedded null is built with an explicit length of 3; from the plain literal
    // it would be just "a".
    const NameCase cases[] = {
        {"bfipcreq12345678", true},
        {"OutData1234_7", true},
        {"In_", true},
        {std::string(IPCNameRules::MaxNameLength, 'a'), true},
        {"", false},
        {std::string(IPCNameRules::MaxNameLength + 1, 'a'), false},
        {"../x", false},
        {"a/b", false},
        {"/abs", false},
        {"..", false},
        {"a.b", false},
        {"a b", false},
        {"a-b", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
        {"\xc3\xa9t\xc3\xa9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IPCNameRules::isValidObjectName(c.name), c.valid) << "name \"" << c.name << "\"";
}

TEST(IPCNameRulesTest, ChannelNamesAreShorter)
{
    EXPECT_TRUE(IPCNameRules::isValidChannelName("1734567"));
    EXPECT_TRUE(IPCNameRules::isValidChannelName(std::string(64, '9')));
    EXPECT_FALSE(IPCNameRules::isValidChannelName(std::string(65, '9')));
    EXPECT_FALSE(IPCNameRules::isValidChannelName("12/../34"));
}

struct PidCase
{
    std::string text;
    bool valid;
    int pid;
};

TEST(IPCNameRulesTest, ProcessIds)
{
    const PidCase cases[] = {
        {"1", true, 1},
        {"4242", true, 4242},
        {"2147483647", true, 2147483647},
        {"0", false, 0},
        {"", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"12a", false, 0},
        {"0x10", false, 0},
        {"2147483648", false, 0},
        {"99999999999", false, 0},
    };
    for (const auto& c : cases)
    {
        // -7 appears in no row, so a refused text is shown to leave the caller's pid alone:
        // "2147483648", one past the int range, returns false and pid stays -7.
        int pid = -7;
        EXPECT_EQ(IPCNameRules::parseProcessId(c.text, pid), c.valid) << "text \"" << c.text << "\"";
        EXPECT_EQ(pid, c.valid ? c.pid : -7) << "text \"" << c.text << "\"";
    }
}

} // namespace
