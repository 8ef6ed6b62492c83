#pragma once

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// Noise levels of a Bayer mosaic in sample units, measured on its top-left
// crop of at most 400 x 400 pixels: the absolute deviation from the local mean
// (13 x 13 neighbourhood) that 80 % of the red, 97 % of the green and 90 % of
// the blue samples stay below. The outputs keep their values unless the mosaic
// is 16-bit and the pattern has 2 or 4 rows (of at least as many entries) with
// exactly two greens (1 or 3) in its top-left 2x2 cell.
void EstimateBayerNoiseLevels(DemosaicOptions const& options,
                              BFImageBuffer const& mosaic,
                              CfaPattern pattern,
                              float& red,
                              float& green,
                              float& blue);
