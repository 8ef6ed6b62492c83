#include "ThreadHeapReserve.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {
// Below the allocator's default threshold (128 KiB) from which it maps
// blocks alone: these must come from the heap itself.
const size_t kStepBytes = 120 * 1024;
// A thread heap tops out at 64 MiB; past that the allocator adds heaps it
// unmaps again on free, so growing further only costs.
const size_t kMaxBytes = 32 * 1048576;

// Under strict accounting the allocator gives a shrunk heap's pages up
// entirely, and the growth would briefly commit the whole size.
bool strictOvercommit()
{
    std::ifstream mode("/proc/sys/vm/overcommit_memory");
    int value = 0;
    return (mode >> value) && value == 2;
}
} // namespace

void ThreadHeapReserve::reserve(size_t bytes)
{
#ifdef __GLIBC__
    if (strictOvercommit())
        return;
    bytes = std::min(bytes, kMaxBytes);
    std::vector<void*> steps;
    steps.reserve(bytes / kStepBytes + 1);
    for (size_t grown = 0; grown < bytes; grown += kStepBytes) {
        void* step = std::malloc(kStepBytes);
        if (!step)
            break;
        steps.push_back(step);
    }
    // Freed in the order they were made, the blocks join one another and
    // reach the heap's top only with the last: its pages go back in one call.
    for (void* step : steps)
        std::free(step);
#else
    (void)bytes;
#endif
}
