#pragma once

#include "HostResult.h"

#include <cstdint>

namespace hostplugin {

// A read the host refused or answered with no pixels: the host's own code
// (the application tells a user's cancel, -128, from a failure by it) and
// what it means to the plug-in.
struct HostReadFailure
{
    int16_t hostCode;
    int16_t mapped() const { return HostResult::mapped(hostCode); }
};

} // namespace hostplugin
