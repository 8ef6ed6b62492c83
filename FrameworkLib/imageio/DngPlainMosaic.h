#pragma once

#include "BFImageBuffer.h"

class DngTiffDirectory;
class RawLinearizePlane;

// The mosaic of a DNG raw directory that stores it plainly: one 16-bit
// unsigned sample a pixel, uncompressed, in strips, without a linearisation
// table. Such a mosaic needs no decoder: its rows are copied out of the
// file's bytes (swapped for big-endian files) on several threads, giving the
// samples a raw decoder's unpacking gives. Tiled files are left to the
// decoder.
class DngPlainMosaic
{
public:
    // A one-channel 16-bit buffer of width x height; null when the directory
    // does not store its mosaic plainly at that size, or when a strip does not
    // lie whole within the data. linearizer (may be null), initialised for
    // 16-bit samples in and out over an active area that is the whole
    // mosaic, takes the rows to their linear values as they are copied, while
    // they are still in the cache: the buffer then holds what the linearised
    // copy would, after one pass over the mosaic instead of two. Another
    // linearizer is a fault of the caller: std::invalid_argument.
    static BFImageBufferPtr read(const DngTiffDirectory& directory, int width, int height, int threadCount,
                                 const RawLinearizePlane* linearizer = nullptr);
};
