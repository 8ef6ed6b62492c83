#pragma once

#include <cstddef>
#include <functional>

class DngTiffDirectory;

// What the readers of a DNG raw directory's stored mosaic share
// (DngPlainMosaic, DngJpegTileMosaic): the directory's description of a
// mosaic of one unsigned sample a pixel, and the pieces read on several
// threads.
class DngMosaicStorage
{
public:
    enum Tag : unsigned {
        ImageWidth = 256,
        ImageLength = 257,
        BitsPerSample = 258,
        Compression = 259,
        PhotometricInterpretation = 262,
        StripOffsets = 273,
        SamplesPerPixel = 277,
        RowsPerStrip = 278,
        StripByteCounts = 279,
        PlanarConfiguration = 284,
        TileWidth = 322,
        TileLength = 323,
        TileOffsets = 324,
        TileByteCounts = 325,
        SampleFormat = 339,
        LinearizationTable = 50712
    };

    // Whether the directory holds data and describes a colour filter array
    // mosaic of width x height with one unsigned integer sample a pixel,
    // contiguous, in the given compression, without a linearisation table.
    static bool describesMosaic(const DngTiffDirectory& directory, int width, int height, int compression);

    // Runs read(i) for every piece i below count, each once, taken in turn
    // by up to threadCount threads (the caller's among them). An exception
    // from a piece (memory running out) stops the others at their next piece
    // and reaches the caller once every thread has ended.
    static void readPieces(size_t count, int threadCount, const std::function<void(size_t)>& read);
};
