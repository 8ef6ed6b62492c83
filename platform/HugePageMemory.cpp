#include "HugePageMemory.h"

#include "FreeHugePages.h"
#include "HugePageBudget.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

void* HugePageMemory::allocate(uint64_t size)
{
    if (size == 0 || size > std::numeric_limits<size_t>::max())
        return nullptr;
    // In huge pages the kernel maps and clears a block 2 MiB at a time
    // instead of taking a fault for every 4 KiB. Only as many as it has
    // free, though: the rest would be compacted out of scattered memory at
    // far more than the small pages' cost, and shared with the threads
    // asking at the same time. A kernel that does not say is asked for them
    // all.
    constexpr uint64_t kHugePage = FreeHugePages::kHugePageBytes;
    constexpr size_t kPage = 4096;
    bool const huge = size >= kHugeFromBytes;
    void* memory = nullptr;
    if (posix_memalign(&memory, huge ? size_t(kHugePage) : kPage, size_t(size)) != 0)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    if (huge)
    {
        uint64_t const advised = HugePageBudget::machine().take(size);
        if (advised > 0)
            madvise(memory, size_t(advised), MADV_HUGEPAGE);
    }
#endif
    return memory;
}
