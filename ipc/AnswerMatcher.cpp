/*
 * Sorts a received slot by its number first and by its selector second, with m_owed listing the
 * answers still due to given-up calls.
 */
#include "AnswerMatcher.h"

#include "CallNumber.h"

#include <algorithm>
#include <cstring>

void AnswerMatcher::gaveUp(uint32_t number, int32_t selector)
{
    // At 32 entries the oldest makes room for the new one.
    if (m_owed.size() == MaxOwed)
        m_owed.pop_front();
    m_owed.push_back({number, selector});
}

bool AnswerMatcher::answersCall(const unsigned char* slot, uint32_t number, int32_t awaited)
{
    int32_t selector = 0;
    // Copied out because the byte slot may not be aligned for an int32_t.
    std::memcpy(&selector, slot, sizeof(selector));
    const uint32_t answered = CallNumber::read(slot);
    if (answered != 0 && answered != number)
    {
        const auto owed = std::find_if(m_owed.begin(), m_owed.end(),
                                       [answered](const Owed& o) { return o.number == answered; });
        if (owed != m_owed.end())
            m_owed.erase(owed);
        return false;
    }
    if (selector == awaited)
        return true;
    // Unnumbered, or numbered as this call's by a peer that sent an earlier
    // answer while serving this request: the selector tells.
    const auto owed = std::find_if(m_owed.begin(), m_owed.end(),
                                   [selector](const Owed& o) { return o.selector == selector; });
    // A selector neither awaited nor owed is still passed to the caller as this call's.
    if (owed == m_owed.end())
        return true;
    m_owed.erase(owed);
    return false;
}
