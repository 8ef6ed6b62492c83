// Which received answers a waiting call takes as its own.

#include "AnswerMatcher.h"
#include "CallNumber.h"
#include "PluginMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

// Puts the selector into the slot's first four bytes and leaves the rest zero unless a number is
// stamped, so number 0 gives an unnumbered slot.
std::vector<unsigned char> answerSlot(int32_t selector, uint32_t number)
{
    std::vector<unsigned char> slot(CallNumber::SlotSize, 0);
    std::memcpy(slot.data(), &selector, sizeof(selector));
    if (number != 0)
        CallNumber::stamp(slot.data(), number);
    return slot;
}

struct MatchCase
{
    const char* name;
    uint32_t answerNumber; // 0: unnumbered
    int32_t answerSelector;
    bool taken;
    // Each case starts with two debts, so 1 means the answer was charged to a given-up call and
    // dropped, 2 that no debt was touched.
    std::size_t owedAfter;
};

} // namespace

// Call 7 awaits selector 13; call 5 gave up on selector 13, call 6 on 35.
TEST(AnswerMatcher, TakesTheCallsOwnAnswerAndDropsWhatGivenUpCallsAreOwed)
{
    // The number alone does not decide: an answer stamped 7 with selColorCorrectResponse settles
    // call 6's debt and is dropped, while one stamped 7 with selPingResponse is owed to nobody and
    // goes to the waiting call.
    const MatchCase cases[] = {
        {"its own answer", 7, selGetParametersResponse, true, 2},
        {"a given-up call's late answer", 5, selGetParametersResponse, false, 1},
        {"a numbered answer of no call still owed", 4, selGetParametersResponse, false, 2},
        {"its own number, wrong selector owed to another call", 7, selColorCorrectResponse, false, 1},
        {"its own number, wrong selector owed to none", 7, selPingResponse, true, 2},
        {"unnumbered, the awaited selector", 0, selGetParametersResponse, true, 2},
        {"unnumbered, a selector owed to a given-up call", 0, selColorCorrectResponse, false, 1},
        {"unnumbered, a selector owed to none", 0, selPingResponse, true, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // answersCall changes the debts, so every case needs a matcher of its own.
        AnswerMatcher matcher;
        matcher.gaveUp(5, selGetParametersResponse);
        matcher.gaveUp(6, selColorCorrectResponse);
        const auto slot = answerSlot(c.answerSelector, c.answerNumber);
        EXPECT_EQ(matcher.answersCall(slot.data(), 7, selGetParametersResponse), c.taken);
        EXPECT_EQ(matcher.owedCount(), c.owedAfter);
    }
}

TEST(AnswerMatcher, ANumberWithoutItsMarkIsNoNumber)
{
    auto slot = answerSlot(selGetParametersResponse, 5);
    EXPECT_EQ(CallNumber::read(slot.data()), 5u);
    // One flipped bit is enough for read to report 0, the value of an unnumbered slot.
    slot[CallNumber::Offset] ^= 1;
    EXPECT_EQ(CallNumber::read(slot.data()), 0u);
}

TEST(AnswerMatcher, OnlyTheLatestGivenUpCallsAreRemembered)
{
    AnswerMatcher matcher;
    for (uint32_t number = 1; number <= AnswerMatcher::MaxOwed + 3; ++number)
        matcher.gaveUp(number, selGetParametersResponse);
    EXPECT_EQ(matcher.owedCount(), AnswerMatcher::MaxOwed);
    // The oldest call's answer, numbered, is still no waiting call's.
    const auto slot = answerSlot(selGetParametersResponse, 1);
    // Call 1 was pushed out of the full list, so its answer is refused because 1 is not 100,
    // without a remembered debt.
    EXPECT_FALSE(matcher.answersCall(slot.data(), 100, selGetParametersResponse));
}
