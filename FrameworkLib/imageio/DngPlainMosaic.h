#pragma once

#include "BFImageBuffer.h"

class DngTiffDirectory;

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
    // lie whole within the data.
    static BFImageBufferPtr read(const DngTiffDirectory& directory, int width, int height, int threadCount);
};
