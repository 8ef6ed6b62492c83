/*
 * Turns a memory budget into a block side: the share of memory is scaled by a reference block's
 * cost per pixel, and 512 replaces results that are unusable or too small.
 */
#include "BlockSizeForMemory.h"

#include <unistd.h>

#include <cmath>

int blockSizeForMemory(int referenceSide, int referenceMiB, double factor, float minimumFraction,
                       float maximumFraction, uint64_t physicalMemory)
{
    if (referenceMiB <= 0)
        return 512;
    double const share = double(minimumFraction) + factor * (double(maximumFraction) - double(minimumFraction));
    // With 8 GiB, a share of 0.5 and a reference of 1024 pixels in 1024 MiB, this gives 4 x 1024^2
    // pixels, a side of 2048.
    double const pixels = double(physicalMemory) * share * double(referenceSide) * double(referenceSide) /
                          (double(referenceMiB) * 1024.0 * 1024.0);
    // Written as a negation so that a NaN is caught too.
    if (!(pixels > 0.0))
        return 512;
    double const root = std::sqrt(pixels);
    // Keeps the conversion to int in range.
    if (root >= 1e9)
        return 512;
    int side = static_cast<int>(root);
    // For example 1000 becomes 1015 / 16 = 63, times 16 = 1008.
    side = (side + 15) / 16 * 16;
    return side < 513 ? 512 : side;
}

int blockSizeForMemory(int referenceSide, int referenceMiB, double factor, float minimumFraction,
                       float maximumFraction)
{
    return blockSizeForMemory(referenceSide, referenceMiB, factor, minimumFraction, maximumFraction,
                              physicalMemorySize());
}

uint64_t physicalMemorySize()
{
    long const pages = sysconf(_SC_PHYS_PAGES);
    long const pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}
