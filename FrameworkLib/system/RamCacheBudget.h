#pragma once

#include <QString>

#include <cstdint>

// The image RAM cache's size: the machine's memory as the process may use it
// (physical memory, or less under a cgroup limit), the range the user may
// choose from, its default, and the stored size the media cache works with.
class RamCacheBudget
{
public:
    struct Range
    {
        int minimum;
        int maximum;
    };

    // Megabytes of memory; 4096 when it cannot be found. cgroupRoot is the
    // folder that holds "memory.max" (a test's folder; "" for the system's).
    static uint32_t physicalMemoryMB(const QString& cgroupRoot = QString());
    // What the cache takes unless the user chooses: the bottom of the range,
    // so the user can only raise it.
    static int defaultRamCacheSize();
    static int defaultFor(uint32_t memoryMB);
    // A quarter of the memory (at least 512 MB) to half of it (at least
    // 2048 MB). 0 memory: the memory is unknown, taken as 4096 MB.
    static Range rangeFor(uint32_t memoryMB);
    static Range range();
    // "Ram Cache Size" (MB, native settings), the default when absent.
    static int ramCacheSize();
};
