#include "ThreadHeapReserve.h"

#include <cstdlib>
#include <vector>

namespace {
// Below the allocator's default threshold (128 KiB) from which it maps
// blocks alone: these must come from the heap itself.
const size_t kStepBytes = 120 * 1024;
} // namespace

void ThreadHeapReserve::reserve(size_t bytes)
{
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
}
