/*
 * Checks that written entries reach the current sink unchanged and that replacing a sink hands
 * back the one before. The sinks capture locals by reference, so each test restores the earlier
 * sink before it returns.
 */
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(SystemLog, SinkReceivesEachEntryVerbatim)
{
    std::vector<std::string> entries;
    SystemLog::Sink const previous = SystemLog::SetSink([&](const std::string& e) { entries.push_back(e); });
    // Percent signs must pass through as plain text, and a null pointer arrives as an empty entry.
    SystemLog::Write("100% %s %n done");
    SystemLog::Write(static_cast<const char*>(nullptr));
    SystemLog::SetSink(previous);
    EXPECT_EQ(entries, (std::vector<std::string>{"100% %s %n done", ""}));
}

TEST(SystemLog, SetSinkReturnsThePreviousSink)
{
    int first = 0;
    int second = 0;
    SystemLog::Sink const original = SystemLog::SetSink([&](const std::string&) { ++first; });
    SystemLog::Sink const firstSink = SystemLog::SetSink([&](const std::string&) { ++second; });
    SystemLog::Write("a");
    SystemLog::SetSink(firstSink);
    SystemLog::Write("b");
    SystemLog::SetSink(original);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

} // namespace
