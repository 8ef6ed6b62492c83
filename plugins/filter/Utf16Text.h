#pragma once

#include <string>

namespace hostplugin {

// UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
class Utf16Text
{
public:
    static std::string toUtf8(const std::u16string& units);
};

} // namespace hostplugin
