#pragma once

#include <QString>

#include <cstdint>

// Capability record of a compute device. The compile macros LOCAL_MEMORY_SIZE
// and MaxWorkGroupSize come from the first two fields.
class GPDeviceInfo
{
public:
    virtual ~GPDeviceInfo() = default;

    uint64_t workGroupLimit = 0;   // most threads in one work group
    uint64_t localMemorySize = 0;  // bytes of work-group memory
    uint64_t vRAM = 0;             // bytes the device should use
    uint64_t maxBufferLength = 0;  // bytes; 0 when not reported
    QString family;                // device family or API version text
};
