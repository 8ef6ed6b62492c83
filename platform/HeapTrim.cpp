#include "HeapTrim.h"

#include <malloc.h>

namespace {

// The address sanitizer's allocator serves every allocation, so the system
// allocator's heaps stay as it was never set up; its first trims from
// several threads at once then race its set-up and crash.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSystemAllocator = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSystemAllocator = false;
#else
constexpr bool kSystemAllocator = true;
#endif
#else
constexpr bool kSystemAllocator = true;
#endif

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
    if (!kSystemAllocator)
        return;
    // 0: keep no slack at the top of the main heap; every arena's free
    // pages inside its heaps go back too.
    malloc_trim(0);
}
