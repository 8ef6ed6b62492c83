#pragma once

#include <vector>

#include "IntRect.h"

class AbortTester;
class BFImageBuffer;
class DemosaicWorkBuffer;

// The widest vectors the refinement may use: Widest takes AVX2 where the
// processor has it; the pixels are the same either way.
enum class BayerVectorWidth
{
    Widest,
    Sse2
};

// The early raw stage's Bayer demosaic of one output tile: the luma-chroma
// demosaic (LSLCDFastFloat) over the tile and a small margin, then a
// refinement of the colour differences that keeps every mosaic sample as
// it was. Single-threaded; tiles may run concurrently and give the pixels a
// whole-image run gives.
//
// Arguments and refusals as LSLCDFastFloat: false without touching output
// when it refuses (unusable arguments, a work area of 10 pixels or less, no
// memory for the working planes). Samples past the third of each output pixel
// are left as they were. Abort throws RenderAbortException.
bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort);
bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort,
                       BayerVectorWidth width);
// The same with all working memory taken from work (null: allocated and freed
// by the call); the pixels are the same.
bool demosaicBayerTile(BFImageBuffer* source,
                       BFImageBuffer* output,
                       const std::vector<std::vector<int>>& pattern,
                       AbortTester& abort,
                       BayerVectorWidth width,
                       DemosaicWorkBuffer* work);

// The second step alone, for a first step made elsewhere (on a compute
// device): firstStep holds the luma-chroma demosaic, 16-bit with at least 3
// samples a pixel, over at least bayerRefineArea. False without touching
// output when the arguments are unusable or that area is not covered, or
// without memory for the working planes.
bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort);
bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort,
                     BayerVectorWidth width);
bool refineBayerTile(const BFImageBuffer& source,
                     const BFImageBuffer& firstStep,
                     BFImageBuffer* output,
                     const std::vector<std::vector<int>>& pattern,
                     AbortTester& abort,
                     BayerVectorWidth width,
                     DemosaicWorkBuffer* work);

// The part of source the refinement of output reads: output grown by the
// refinement's reach, clipped to source.
IntRect bayerRefineArea(const BFImageBuffer& source, const BFImageBuffer& output);
