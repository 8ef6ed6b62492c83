#pragma once

#include <cstddef>
#include <string>

// Texts inside message fields. Reads never go past the field, whether or not
// the peer put a terminator in; writes are bounded and zero-fill the field.
class MessageText
{
public:
    // 8-bit text up to the first zero byte or the end of the field.
    static std::string readName(const char* field, std::size_t fieldSize);
    // Copies at most fieldSize - 1 bytes and zero-fills the rest. Answers
    // false (and leaves the field empty) when text does not fit.
    static bool writeName(char* field, std::size_t fieldSize, const std::string& text);

    // UTF-16 code units (machine order) up to the first zero unit or the end
    // of the field; an odd last byte is ignored.
    static std::u16string readUtf16(const unsigned char* field, std::size_t fieldSize);
    // Writes the code units with a terminator and zero-fills the rest.
    // Answers false (field left empty) when text plus terminator does not fit.
    static bool writeUtf16(unsigned char* field, std::size_t fieldSize, const std::u16string& text);

    template <std::size_t N>
    static std::string readName(const char (&field)[N])
    {
        return readName(field, N);
    }
    template <std::size_t N>
    static bool writeName(char (&field)[N], const std::string& text)
    {
        return writeName(field, N, text);
    }
};
