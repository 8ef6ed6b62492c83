#pragma once

#include "BFImageBuffer.h"

class DngTiffDirectory;
class RawLinearizePlane;

// The mosaic of a DNG raw directory stored in lossless JPEG tiles, as raw
// converters write it, decoded on several threads, a tile at a time, to the
// samples LibRaw's unpacking gives (LosslessJpegDecoder). For DNG 1.1 and
// later, whose 16-bit differences carry no extra bits in LibRaw's reading.
class DngJpegTileMosaic
{
public:
    // A one-channel 16-bit buffer of width x height; null when the directory
    // does not store its mosaic so at that size (one sample a pixel, tiles
    // each one stream of the tile's size, no linearisation table), or when a
    // tile does not lie whole within the data or does not decode; also when
    // a tile is larger than the mosaic or than 2^24 samples, which only a
    // damaged file claims. linearizer
    // (may be null) works as DngPlainMosaic::read's: each tile is taken to
    // its linear values as it is decoded.
    static BFImageBufferPtr read(const DngTiffDirectory& directory, int width, int height, int threadCount,
                                 const RawLinearizePlane* linearizer = nullptr);
};
