#include "DemosaicWorkBuffer.h"

#include "HugePageMemory.h"

#include <cstdint>
#include <new>

float* DemosaicWorkBuffer::floats(Part part, size_t count)
{
    if (count > sizes[part])
    {
        // The old block goes first, so growing never holds both.
        blocks[part].reset();
        sizes[part] = 0;
        if (count > SIZE_MAX / sizeof(float))
            throw std::bad_alloc();
        // Each tile thread first fills its own: large parts come in huge pages.
        blocks[part].reset(static_cast<float*>(HugePageMemory::allocate(count * sizeof(float))));
        if (!blocks[part])
            throw std::bad_alloc();
        sizes[part] = count;
    }
    return blocks[part].get();
}
