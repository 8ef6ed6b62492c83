#pragma once

#include <cstdint>

namespace hostplugin {

// One colour between RGB, grey and CMYK when the host cannot convert it:
// 0..255 components, grey as brightness like RGB, CMYK as the host keeps
// it (255 where an ink is absent). Spaces are the host's colour-service
// numbers (0 RGB, 2 CMYK, 4 grey). Components a result does not have are
// left as they were.
class ColourFallbacks
{
public:
    // False for any other pair of spaces.
    static bool convert(int32_t source, const int16_t in[4], int32_t target, int16_t out[4]);
};

} // namespace hostplugin
