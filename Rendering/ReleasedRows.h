#pragma once

#include "IntRect.h"

#include <cstdint>
#include <functional>

class BFImageBuffer;

// Gives the memory of rows a stage has read for the last time back to the
// system while the rest of the image is still being read: a stage that turns
// a large input into a new image then holds little more than one of the two
// at its fullest. Only for an input nothing else holds and no one reads
// again (the pipeline says so); its samples in the released rows read as
// zero afterwards.
class ReleasedRows
{
public:

    // Returns the pages (for a large image, the huge pages) lying wholly
    // inside rows [top, bottom) of an interleaved image, and the number of
    // bytes returned; nothing for a planar image or rows outside its area.
    static uint64_t release(const BFImageBuffer& image, int top, int bottom);

    // Runs work over area: in pieces of rowsPerPiece rows, each followed by
    // the release of the rows of input done so far, when input is given;
    // else at once.
    // Small pieces keep less memory in hand, large ones call work less often.
    static void workInPieces(const BFImageBuffer* input, const IntRect& area, int rowsPerPiece,
                             const std::function<void(const IntRect& rows)>& work);
};
