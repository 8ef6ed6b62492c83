#pragma once

#include <cstdint>

namespace amplon {

// A colour as it crosses the host adapter: four 16-bit components in a
// colour space numbered as the plug-in host's (0 RGB, 2 CMYK, 4 grey).
// 8-bit colours keep their values 0 .. 255.
struct HostColour
{
    int16_t components[4] = {0, 0, 0, 0};
};

} // namespace amplon
