#pragma once

#include <QString>

namespace amplon {

// The preview's checkerboard before the user sets it: the stored colour
// texts' defaults and the square size, for the preferences and the preview.
struct CheckerboardDefaults
{
    static QString colour1() { return QStringLiteral("RGB: 204 204 204 "); }
    static QString colour2() { return QStringLiteral("RGB: 255 255 255 "); }
    static constexpr int kSize = 8;
};

} // namespace amplon
