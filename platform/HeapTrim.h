#pragma once

#include <cstdint>

// Gives the allocator's unused pages back to the system. Freed rasters leave
// holes inside the allocator's heaps (one per thread arena), which it keeps
// for later allocations: after a cache has let go of much memory the
// process would stay as large as it was at its fullest.
class HeapTrim
{
public:
    // Below this a trim is not worth its walk over the heaps.
    static constexpr uint64_t kWorthTrimmingBytes = 16ull * 1048576;

    // Trims when releasedBytes reach kWorthTrimmingBytes; true when it did.
    static bool afterRelease(uint64_t releasedBytes);
    // Trims every heap now.
    static void trim();
};
