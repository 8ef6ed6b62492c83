#pragma once

#include <string>

namespace hostplugin {

// UTF-16 code units as UTF-8 and back; an unpaired surrogate, or a byte
// that begins no UTF-8 sequence, becomes U+FFFD.
class Utf16Text
{
public:
    static std::string toUtf8(const std::u16string& units);
    static std::u16string fromUtf8(const std::string& text);
};

} // namespace hostplugin
