#pragma once

#include "WireRect.h"

#include <cstdint>

namespace hostplugin {

// Pixels the host holds, as its last request left them: area's rows from
// data, rowBytes apart, planes interleaved samples of bytesPerChannel a
// pixel. Valid until the next request; the host owns them.
struct HostPixels
{
    const uint8_t* data = nullptr;
    int32_t rowBytes = 0;
    WireRect area;
    int planes = 0;
    int bytesPerChannel = 0;
};

} // namespace hostplugin
