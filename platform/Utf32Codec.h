#pragma once

#include <optional>
#include <string>
#include <string_view>

// Strict conversions between UTF-8 byte strings and UTF-32 wide strings
// (wchar_t is a 32-bit code unit on this platform). Ill-formed input yields
// no string: overlong forms, surrogate code points, values above U+10FFFF,
// stray or missing continuation bytes.
class Utf32Codec
{
public:
    static std::optional<std::wstring> Utf8ToUtf32(std::string_view utf8);
    static std::optional<std::string> Utf32ToUtf8(std::wstring_view utf32);

    static bool IsValidUtf8(std::string_view utf8);
    // A Unicode scalar value: 0 .. 0x10FFFF without the surrogates.
    static bool IsScalarValue(char32_t c);
};
