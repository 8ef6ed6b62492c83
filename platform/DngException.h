#pragma once

#include <stdexcept>
#include <string>

// An error of the DNG layer: a numeric code (the usual DNG error numbers)
// and a short text. Range and format checks of the DNG data types throw it.
class DngException : public std::runtime_error
{
public:
    static constexpr int kUnknown = 100000;
    static constexpr int kMemoryFull = 100005;
    static constexpr int kBadFormat = 100006;

    DngException(int code, const std::string& text) : std::runtime_error(text), m_code(code) {}

    int code() const { return m_code; }

    // A program error: kUnknown with the given text (for the overflow checks).
    [[noreturn]] static void throwProgramError(const char* text) { throw DngException(kUnknown, text); }
    [[noreturn]] static void throwBadFormat() { throw DngException(kBadFormat, "Bad DNG format"); }

private:
    int m_code;
};
