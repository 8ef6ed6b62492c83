/*
 * Converts between UTF-8 and UTF-32 one character at a time, refusing the whole input at the first
 * ill-formed one. DecodeOne serves both the conversion and the validity check, so the two agree on
 * what is valid. IsScalarValue holds the range rule for both directions.
 */
#include "Utf32Codec.h"

static_assert(sizeof(wchar_t) == 4, "wide strings are expected to hold UTF-32");

namespace
{
// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Decodes the sequence at `pos`; on success advances `pos` and sets `out`.
bool DecodeOne(std::string_view s, size_t& pos, char32_t& out)
{
    unsigned char const lead = static_cast<unsigned char>(s[pos]);
    size_t length = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes; a lower result is an overlong form.
    char32_t minimum = 0;
    if (lead < 0x80)
    {
        out = lead;
        ++pos;
        return true;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return false;
    }
    // Callers keep pos below the size, so the subtraction cannot wrap.
    if (s.size() - pos < length)
        return false;
    for (size_t i = 1; i < length; ++i)
    {
        unsigned char const byte = static_cast<unsigned char>(s[pos + i]);
        if (!IsContinuation(byte))
            return false;
        // Each byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (byte & 0x3F);
    }
    // C0 80 decodes to 0, below the minimum 0x80; ED A0 80 decodes to the surrogate 0xD800. Both
    // are refused, with pos left where it was.
    if (value < minimum || !Utf32Codec::IsScalarValue(value))
        return false;
    out = value;
    pos += length;
    return true;
}

// Does no range check: the caller must pass a scalar value. 0x20AC takes the three-byte branch and
// gives E2 82 AC.
void EncodeOne(char32_t c, std::string& out)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}
} // namespace

bool Utf32Codec::IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::optional<std::wstring> Utf32Codec::Utf8ToUtf32(std::string_view utf8)
{
    std::wstring result;
    // Every character takes at least one byte, so this is never too small.
    result.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size())
    {
        char32_t c = 0;
        if (!DecodeOne(utf8, pos, c))
            return std::nullopt;
        result.push_back(static_cast<wchar_t>(c));
    }
    return result;
}

std::optional<std::string> Utf32Codec::Utf32ToUtf8(std::wstring_view utf32)
{
    std::string result;
    result.reserve(utf32.size());
    for (wchar_t w : utf32)
    {
        // wchar_t is signed here: negative values are not characters.
        if (w < 0)
            return std::nullopt;
        char32_t const c = static_cast<char32_t>(w);
        if (!IsScalarValue(c))
            return std::nullopt;
        EncodeOne(c, result);
    }
    return result;
}

bool Utf32Codec::IsValidUtf8(std::string_view utf8)
{
    size_t pos = 0;
    while (pos < utf8.size())
    {
        char32_t c = 0;
        if (!DecodeOne(utf8, pos, c))
            return false;
    }
    return true;
}
