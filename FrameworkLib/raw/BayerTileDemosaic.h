#pragma once

#include <vector>

class AbortTester;
class BFImageBuffer;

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
