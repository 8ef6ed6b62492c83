#include "LogLineText.h"

namespace
{
void appendHex(std::string& out, unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    out += "\\x";
    out += digits[byte >> 4];
    out += digits[byte & 0x0F];
}

// The length of the valid UTF-8 sequence at text[at], 0 when none starts there.
size_t validSequence(const std::string& text, size_t at, size_t end)
{
    auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t count = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        count = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        count = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        count = 4;
    if (count == 0 || at + count > end)
        return 0;
    for (size_t i = 1; i < count; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    const unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
        return 0;
    return count;
}
} // namespace

std::string LogLineText::escaped(const std::string& text)
{
    // Line feeds that end the text are kept: the empty lines they make
    // carry nothing (the session banner is followed by some).
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '\n')
        --end;
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < end;)
    {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80)
        {
            if (byte == '\n')
                out += "\\n";
            else if (byte == '\r')
                out += "\\r";
            else if (byte == '\t')
                out += "\\t";
            else if (byte < 0x20 || byte == 0x7F)
                appendHex(out, byte);
            else
                out += char(byte);
            ++at;
            continue;
        }
        const size_t count = validSequence(text, at, end);
        if (count == 0)
        {
            appendHex(out, byte);
            ++at;
            continue;
        }
        const unsigned char second = static_cast<unsigned char>(text[at + 1]);
        if (byte == 0xC2 && second < 0xA0)
        {
            // C1 controls (U+0080..U+009F): terminals act on some of them.
            appendHex(out, byte);
            appendHex(out, second);
        }
        else if (byte == 0xEF && (second == 0x9E || second == 0x9F))
        {
            // U+F780..U+F7FF: a file name's byte that is not UTF-8.
            const unsigned char third = static_cast<unsigned char>(text[at + 2]);
            appendHex(out, static_cast<unsigned char>(0x80 + ((second & 0x01) << 6) + (third & 0x3F)));
        }
        else
        {
            out.append(text, at, count);
        }
        at += count;
    }
    out.append(text, end, std::string::npos);
    return out;
}
