/*
 * Exercises the assertion macros, the replaceable handler behind them, the text helpers and the
 * console log. A failed assertion travels from the macro through the DebugUtil singleton to the
 * current handler, which the fixture swaps for one that records its arguments. The handler and the
 * log sink are shared by the process, so each replacement is put back before the objects it
 * captures go away.
 */
#include "BFDebugUtil.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct RecordedAssertion
{
    std::string file;
    uint32_t line = 0;
    std::string function;
    bool hasMessage = false;
    std::string message;
    // Kept as the bare pointer, to compare identity; it is not to be followed once the test that
    // owns the integer has ended.
    int32_t* answer = nullptr;
};

// Installs a recording handler for the test and puts the previous one back.
class AssertHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler captures this, so it must not stay installed beyond the fixture's life;
        // TearDown sees to that.
        previous_ = DebugUtil::instance().setAssertHandler(
            [this](const char* file, uint32_t line, const char* function, const char* message, int32_t* answer) {
                // A null message is noted in hasMessage and stored as empty text, because building
                // a std::string from null is undefined.
                recorded.push_back(RecordedAssertion{file, line, function, message != nullptr,
                                                     message ? message : "", answer});
            });
    }
    void TearDown() override { DebugUtil::instance().setAssertHandler(previous_); }

    std::vector<RecordedAssertion> recorded;

private:
    AssertHandler previous_;
};

TEST_F(AssertHandlerTest, MacroReportsFileLineAndFunction)
{
    int const value = 3;
    BF_ASSERT(value == 3);
    EXPECT_TRUE(recorded.empty());

    // The assertion must stay on the very next line, or the expected number no longer matches.
    uint32_t const line = __LINE__ + 1;
    BF_ASSERT(value == 4);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_NE(recorded[0].file.find("BFDebugUtil_test.cpp"), std::string::npos);
    EXPECT_EQ(recorded[0].line, line);
    // TestBody is the method that GoogleTest's TEST_F wraps around this code.
    EXPECT_EQ(recorded[0].function, "TestBody");
    EXPECT_FALSE(recorded[0].hasMessage);
}

TEST_F(AssertHandlerTest, MessageAndAnswerPointerArePassedThrough)
{
    BF_ASSERT_MSG(1 + 1 == 3, "arithmetic is broken");
    int32_t answer = 0;
    DebugUtil::instance().assertFailed("f.cpp", 17, "Run", "text", &answer);
    // This overload takes no message, so the handler receives null for it.
    DebugUtil::instance().assertFailed("g.cpp", 18, "Go", &answer);
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].message, "arithmetic is broken");
    EXPECT_EQ(recorded[0].answer, nullptr);
    EXPECT_EQ(recorded[1].message, "text");
    EXPECT_EQ(recorded[1].answer, &answer);
    EXPECT_FALSE(recorded[2].hasMessage);
    EXPECT_EQ(recorded[2].line, 18u);
}

TEST_F(AssertHandlerTest, SetAssertHandlerReturnsThePreviousHandler)
{
    int calls = 0;
    // This handler refers to the local counter and has to be replaced before the test returns.
    AssertHandler const recording =
        DebugUtil::instance().setAssertHandler([&](const char*, uint32_t, const char*, const char*, int32_t*) { ++calls; });
    BF_ASSERT(false);
    EXPECT_EQ(calls, 1);

    // Putting the returned handler back restores the earlier behaviour.
    DebugUtil::instance().setAssertHandler(recording);
    BF_ASSERT(false);
    EXPECT_EQ(calls, 1);
    // The one record comes from the second assertion; the first went to the counting handler
    // alone.
    EXPECT_EQ(recorded.size(), 1u);
}

TEST_F(AssertHandlerTest, EmptyHandlerMakesAssertionsANoOp)
{
    AssertHandler const recording = DebugUtil::instance().setAssertHandler(AssertHandler());
    BF_ASSERT(false);
    BF_ASSERT_MSG(false, "ignored");
    DebugUtil::instance().setAssertHandler(recording);
    EXPECT_TRUE(recorded.empty());
}

TEST(AssertionText, PlainAndWithMessage)
{
    EXPECT_EQ(FormatAssertion("Scale.cpp", 120, "ScaleImage"),
              "Assertion failed on line 120 in file Scale.cpp (function ScaleImage)");
    EXPECT_EQ(FormatAssertionWithMessage("Scale.cpp", 120, "ScaleImage", "bad area"),
              "Assertion failed on line 120 in file Scale.cpp (function ScaleImage)\n\nMessage:\nbad area\n");
    // Null names print as empty text, which leaves two spaces after "in file".
    EXPECT_EQ(FormatAssertion(nullptr, 0, nullptr), "Assertion failed on line 0 in file  (function )");
}

TEST(ConsoleTimestamp, TooSmallBufferGivesEmptyText)
{
    // Filled beforehand, so an empty result proves that the terminator was written and not just
    // left there.
    char buffer[8] = "xxxxxxx";
    FormatConsoleTimestamp(ConsoleTime{0, 0}, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    FormatConsoleTimestamp(ConsoleTime{0, 0}, nullptr, 64); // must not crash
}

TEST(InvokeDebugger, WithoutADebuggerNothingIsRaised)
{
    if (DebuggerAttached())
        GTEST_SKIP() << "running under a debugger";
    EXPECT_EQ(InvokeDebugger(), -1);
}
} // namespace

// Every console line reaches the system log as one entry that cannot be
// split by what it names.
TEST(ConsoleLine, ANameWithALineFeedStaysOneEscapedEntry)
{
    std::vector<std::string> entries;
    SystemLog::Sink const previous = SystemLog::SetSink([&entries](const std::string& entry) { entries.push_back(entry); });
    BF_WriteToConsole("skipped /shoot/two\nlumivane: forged.jpg");
    BF_WriteToSystemLog("bell\x07");
    SystemLog::SetSink(previous);
    ASSERT_EQ(entries.size(), 2u);
    // The line feed has to arrive as a backslash and an n, otherwise the rest of the name would
    // pass for a log line of its own.
    EXPECT_EQ(entries[0].find('\n'), std::string::npos);
    EXPECT_NE(entries[0].find("skipped /shoot/two\\nlumivane: forged.jpg"), std::string::npos) << entries[0];
    EXPECT_EQ(entries[1], "bell\\x07");
}
