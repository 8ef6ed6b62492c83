#pragma once

#include <cstdint>

// Native handles of a device or of one built kernel; each device type derives
// its own bundle. Kernel operations read only the launch fields.
class GPUtil
{
public:
    virtual ~GPUtil() = default;

    uint64_t threadExecutionWidth = 0;
    uint64_t threadLimit = 0;  // most threads per work group for this kernel
    bool hasPreferredLocalSize = false;
    uint64_t preferredLocalSizeX = 0;
    uint64_t preferredLocalSizeY = 0;
};
