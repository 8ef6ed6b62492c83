#include "DemosaicWorkBuffer.h"

#include <new>

float* DemosaicWorkBuffer::floats(Part part, size_t count)
{
    if (count > sizes[part])
    {
        // The old block goes first, so growing never holds both.
        blocks[part].reset();
        sizes[part] = 0;
        blocks[part].reset(static_cast<float*>(std::malloc(count * sizeof(float))));
        if (!blocks[part])
            throw std::bad_alloc();
        sizes[part] = count;
    }
    return blocks[part].get();
}
