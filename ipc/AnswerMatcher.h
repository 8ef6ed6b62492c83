#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

// Tells a waiting call which answers on its response queue are its own.
// Answers owed to calls that gave up (time-out or cancel) may come later, or
// never: a numbered answer is the call's when it bears the call's number;
// an unnumbered one (a peer that does not number answers) is dropped when
// its selector is not the awaited one but is owed to a given-up call.
class AnswerMatcher
{
public:
    // Given-up calls remembered; an older one's numbered answer is still
    // dropped, being no waiting call's.
    static constexpr std::size_t MaxOwed = 32;

    // The call numbered number, awaiting selector, gave up.
    void gaveUp(uint32_t number, int32_t selector);
    // Whether the received slot (CallNumber::SlotSize bytes) answers the
    // call numbered number, which awaits selector awaited. An answer that is
    // not the call's is forgotten as owed.
    bool answersCall(const unsigned char* slot, uint32_t number, int32_t awaited);

    std::size_t owedCount() const { return m_owed.size(); }

private:
    struct Owed
    {
        uint32_t number;
        int32_t selector;
    };
    std::deque<Owed> m_owed;
};
