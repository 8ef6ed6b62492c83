#pragma once

#include <cstdint>

class BFImageBuffer;

// Gives the memory of rows a stage has read for the last time back to the
// system while the rest of the image is still being read: a stage that turns
// a large input into a new image then holds little more than one of the two
// at its fullest. Only for an input nothing but the run holds (the pipeline
// says so with currentInputWritable); its samples in the released rows read
// as zero afterwards.
class ReleasedRows
{
public:
    // Returns the pages lying wholly inside rows [top, bottom) of an
    // interleaved image that owns its memory, and the number of bytes
    // returned; nothing for a planar image, a view or rows outside the area.
    static uint64_t release(const BFImageBuffer& image, int top, int bottom);
};
