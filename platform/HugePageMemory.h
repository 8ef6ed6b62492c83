#pragma once

#include <cstdint>

// Memory for large blocks that a run fills soon after asking: blocks of four
// huge pages or more are aligned to a huge page and asked for in huge pages
// as far as the kernel has them free (HugePageBudget). Smaller blocks are
// aligned to a page. Freed with std::free.
class HugePageMemory
{
public:
    static constexpr uint64_t kHugeFromBytes = 4 * (uint64_t(2) << 20);

    // Null when size is 0 or the memory cannot be had.
    static void* allocate(uint64_t size);
};
