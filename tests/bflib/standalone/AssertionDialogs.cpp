// The default assertion dialogs in a process of their own: once answered
// "No", a dialog stays away for the rest of the process.

#include "AlertHook.h"
#include "BFDebugUtil.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct Question
{
    std::string text;
    std::string informative;
    std::vector<std::string> buttons;
};

class AssertionDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousSink_ = SystemLog::SetSink([this](const std::string& entry) { entries.push_back(entry); });
        previousHandler_ = AlertHook::SetQuestionHandler(
            [this](const std::string& text, const std::string& informative, const std::vector<std::string>& buttons) {
                asked.push_back({text, informative, buttons});
                return answer;
            });
    }
    void TearDown() override
    {
        AlertHook::SetQuestionHandler(previousHandler_);
        SystemLog::SetSink(previousSink_);
    }

    int answer = 0;
    std::vector<Question> asked;
    std::vector<std::string> entries;

private:
    SystemLog::Sink previousSink_;
    AlertHook::QuestionHandler previousHandler_;
};

TEST_F(AssertionDialogs, TheQuestionAndItsTwoInformativeTexts)
{
    BasicAssertWithMessage("Tile.cpp", 88, "Render", "empty tile", nullptr);
    BasicAssertWithMessage("Tile.cpp", 89, "Render", nullptr, nullptr);
    ASSERT_EQ(asked.size(), 2u);
    for (Question const& q : asked)
    {
        EXPECT_EQ(q.text, "Assertion failed. Continue displaying assertions?");
        EXPECT_EQ(q.buttons, (std::vector<std::string>{"Yes", "No", "Debug"}));
    }
    EXPECT_EQ(asked[0].informative, "Assertion failed on line 88 in file Tile.cpp (function Render)\n\nMessage:\nempty tile\n");
    EXPECT_EQ(asked[1].informative, "Assertion failed on line 89 in file Tile.cpp (function Render)");
    // A dialog that showed is the report: nothing goes to the console.
    EXPECT_TRUE(entries.empty());
}

TEST_F(AssertionDialogs, NothingShownGoesToTheConsole)
{
    answer = -1;
    BasicAssertWithMessage("Tile.cpp", 90, "Render", "not shown", nullptr);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("] Assertion failed on line 90 in file Tile.cpp (function Render)\n\nMessage:\nnot shown"),
              std::string::npos);
}

// Runs last: it silences both dialogs for the rest of the process.
TEST_F(AssertionDialogs, NoSilencesOnlyItsOwnDialog)
{
    struct Step
    {
        int answer;
        const char* message;  // null: the dialog without a message
        bool asked;
    };
    Step const steps[] = {
        {0, nullptr, true},       // "Yes": shown again next time
        {1, nullptr, true},       // "No" to the plain dialog
        {0, nullptr, false},      // ... which stays away
        {0, "with text", true},   // the dialog with a message still shows
        {2, "with text", true},   // "Debug": without a debugger nothing stops
        {1, "with text", true},   // "No" to it as well
        {0, "with text", false},
        {0, nullptr, false},
    };
    for (Step const& step : steps)
    {
        answer = step.answer;
        asked.clear();
        BasicAssertWithMessage("Step.cpp", 7, "Walk", step.message, nullptr);
        EXPECT_EQ(asked.size(), step.asked ? 1u : 0u) << (step.message ? step.message : "(no message)");
    }
    EXPECT_TRUE(entries.empty());
}

} // namespace
