#include "HeapTrim.h"

#include <malloc.h>

bool HeapTrim::afterRelease(uint64_t releasedBytes)
{
    if (releasedBytes < kWorthTrimmingBytes)
        return false;
    trim();
    return true;
}

void HeapTrim::trim()
{
    // 0: keep no slack at the top of the main heap; every arena's free
    // pages inside its heaps go back too.
    malloc_trim(0);
}
