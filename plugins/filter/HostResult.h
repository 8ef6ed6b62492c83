#pragma once

#include <cstdint>

namespace hostplugin {

// The host's 16-bit results as the plug-ins report them: 0 and 1 as they
// are, a cancel (-128) as 1, both kinds of lack of memory (-108, -12100) as
// -108, every other result as -1.
class HostResult
{
public:
    static int16_t mapped(int32_t hostResult);
};

} // namespace hostplugin
