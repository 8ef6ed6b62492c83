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
    // What the cache takes unless the user chooses: kDefaultMB, within the
    // range. A browser of thousands of photographs needs no more: the rest
    // of the program holds about half a gigabyte beside it, and the disk
    // cache and the thumbnails' own pixmaps serve what leaves memory.
    static constexpr int kDefaultMB = 768;
    static int defaultRamCacheSize();
    static int defaultFor(uint32_t memoryMB);
    // 512 MB to half of the memory, the top raised to 2048 MB but always
    // below three quarters of the memory: a small machine must not be
    // offered more than it has. 0 memory: the memory is unknown.
    static Range rangeFor(uint32_t memoryMB);
    static Range range();
    // "Ram Cache Size" (MB, native settings), the default when absent.
    static int ramCacheSize();
};
