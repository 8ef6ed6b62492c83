#include "DemosaicWorkBuffer.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace
{

// Blocks this large are asked for in huge pages: the kernel then maps and
// clears them 2 MiB at a time, not with a fault for every 4 KiB, when each
// tile thread first fills its own.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugePartBytes = 4 * kHugePage;

float* allocate(size_t bytes)
{
    if (bytes < kHugePartBytes)
        return static_cast<float*>(std::malloc(bytes));
    void* memory = nullptr;
    if (posix_memalign(&memory, kHugePage, bytes) != 0)
        return nullptr;
#if defined(MADV_HUGEPAGE)
    madvise(memory, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
#endif
    return static_cast<float*>(memory);
}

}  // namespace

float* DemosaicWorkBuffer::floats(Part part, size_t count)
{
    if (count > sizes[part])
    {
        // The old block goes first, so growing never holds both.
        blocks[part].reset();
        sizes[part] = 0;
        if (count > SIZE_MAX / sizeof(float))
            throw std::bad_alloc();
        blocks[part].reset(allocate(count * sizeof(float)));
        if (!blocks[part])
            throw std::bad_alloc();
        sizes[part] = count;
    }
    return blocks[part].get();
}
