/*
 * Both directions rebuild one code point at a time and write it in the other encoding. They share
 * no state and report no error: malformed input is replaced in place and conversion goes on to the
 * end, so empty input gives empty output.
 */
#include "Utf16Text.h"

namespace hostplugin {

std::string Utf16Text::toUtf8(const std::u16string& units)
{
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        uint32_t code = units[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls to the replacement branch. A pair consumes both units through ++i: D83D DE00 gives
        // 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        if (code < 0x80)
            text += char(code);
        else if (code < 0x800)
            text += char(0xC0 | (code >> 6)), text += char(0x80 | (code & 0x3F));
        else if (code < 0x10000)
            text += char(0xE0 | (code >> 12)), text += char(0x80 | ((code >> 6) & 0x3F)),
                text += char(0x80 | (code & 0x3F));
        else
            text += char(0xF0 | (code >> 18)), text += char(0x80 | ((code >> 12) & 0x3F)),
                text += char(0x80 | ((code >> 6) & 0x3F)), text += char(0x80 | (code & 0x3F));
    }
    return text;
}

std::u16string Utf16Text::fromUtf8(const std::string& text)
{
    std::u16string units;
    for (std::size_t i = 0; i < text.size();)
    {
        const uint8_t lead = uint8_t(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        uint32_t code = n == 1 ? lead : n == 0 ? 0xFFFD : lead & (0x7F >> n);
        bool whole = n > 0 && i + n <= text.size();
        for (std::size_t k = 1; whole && k < n; ++k)
        {
            const uint8_t next = uint8_t(text[i + k]);
            whole = (next >> 6) == 2;
            code = (code << 6) | (next & 0x3F);
        }
        // Only one byte is skipped on failure, so valid text inside a broken sequence survives: E2
        // 82 41 gives two U+FFFD and then 'A'.
        if (!whole || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            units.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        if (code >= 0x10000)
        {
            units.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(char16_t(code));
        i += n;
    }
    return units;
}

} // namespace hostplugin
