#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

// Memory that a run of demosaic tiles on one thread reuses: each part grows
// to the largest tile it has served and is kept, so the tiles after the first
// allocate nothing and touch no fresh pages. Contents are undefined between
// calls. One caller at a time.
class DemosaicWorkBuffer
{
public:
    enum Part
    {
        kPlanes,  // the luma-chroma demosaic's working planes
        kParts
    };

    // At least count floats of part. Throws std::bad_alloc.
    float* floats(Part part, size_t count);

private:
    struct FreeDeleter
    {
        void operator()(float* p) const { std::free(p); }
    };
    std::unique_ptr<float[], FreeDeleter> blocks[kParts];
    size_t sizes[kParts] = {};
};
