#include "HeapTrim.h"

#include <malloc.h>

#include <cstddef>

// Defined only by a sanitizer's run-time that brings its own allocator
// (address, thread, memory): null in a plain program.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));

namespace {

// A sanitizer's allocator serves every allocation, so the system
// allocator's heaps stay as they were never set up; its first trims from
// several threads at once then race its set-up and crash. Asked at run time:
// this library may be built without the sanitizer that the program links.
bool SystemAllocator()
{
    return __sanitizer_get_allocated_size == nullptr;
}

} // namespace

bool HeapTrim::afterRelease(uint64_t releasedBytes)
{
    if (releasedBytes < kWorthTrimmingBytes)
        return false;
    trim();
    return true;
}

void HeapTrim::trim()
{
    if (!SystemAllocator())
        return;
    // 0: keep no slack at the top of the main heap; every arena's free
    // pages inside its heaps go back too.
    malloc_trim(0);
}
