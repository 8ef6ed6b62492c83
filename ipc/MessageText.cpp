#include "MessageText.h"

#include <cstring>

std::string MessageText::readName(const char* field, std::size_t fieldSize)
{
    return std::string(field, ::strnlen(field, fieldSize));
}

bool MessageText::writeName(char* field, std::size_t fieldSize, const std::string& text)
{
    std::memset(field, 0, fieldSize);
    if (fieldSize == 0 || text.size() >= fieldSize || text.find('\0') != std::string::npos)
        return false;
    std::memcpy(field, text.data(), text.size());
    return true;
}

std::u16string MessageText::readUtf16(const unsigned char* field, std::size_t fieldSize)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < fieldSize; i += 2)
    {
        char16_t unit;
        std::memcpy(&unit, field + i, sizeof(unit));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

bool MessageText::writeUtf16(unsigned char* field, std::size_t fieldSize, const std::u16string& text)
{
    std::memset(field, 0, fieldSize);
    if ((text.size() + 1) * 2 > fieldSize || text.find(u'\0') != std::u16string::npos)
        return false;
    std::memcpy(field, text.data(), text.size() * 2);
    return true;
}
