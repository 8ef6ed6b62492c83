#pragma once

#include <cstdint>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// The CPU Bayer demosaic, in place on a buffer of three interleaved 16-bit
// samples a pixel whose raw value stands in the sample of its own colour.
// Checks the buffer and the pattern (NormaliseBayerPattern), optionally wraps
// the method in the perceptual curve (samples become Tenc[T0[s]] before it
// and Tinv[Tdec[s]] after a success; the tables are the process-wide
// DemosaicToneTables), and runs the method chosen by number: 0 to 12, any
// other number method 2.
//
// Methods: 0 (cell copy), 1 and 2 (linear, gradient-corrected), 3
// (homogeneity-directed), 4 to 7 (separable kernels), 8 (LMMSE), 9 (AMaZE),
// 10 (gradient-directed), 11 (cross-bilateral) and 12 (luma-chroma, tiled).
// The program's own raw renders demosaic in the early raw stage
// (DemosaicTask), not through this dispatcher.
bool DemosaicBayer(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                   bool applyCurve);

// Method 0: each pixel keeps its sample and takes its missing colours from
// the other pixels of its 2 x 2 cell (pairs of rows and columns from the
// top-left; a last odd row or column is not touched), the red and blue pixels
// taking the mean of the cell's two greens. True.
bool DemosaicBayerMethod0(BFImageBuffer& buffer, CfaPattern pattern);
