#include "Utf16Text.h"

namespace hostplugin {

std::string Utf16Text::toUtf8(const std::u16string& units)
{
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i)
    {
        uint32_t code = units[i];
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

} // namespace hostplugin
