#pragma once

#include <cstdint>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;

// The plain Bayer methods. The buffer holds three interleaved 16-bit samples a
// pixel, each pixel's raw value in the sample of its colour; every method
// keeps the raw samples. False, buffer untouched, for samples other than 16
// bits or a pattern NormaliseBayerPattern refuses.

// Method 1, two passes: green at red and blue pixels as the mean of its
// direct neighbours; then red and blue as green plus the mean colour
// difference of the neighbours of that colour. Neighbours outside the area
// are left out, so every pixel is written.
bool DemosaicBayerMethod1(BFImageBuffer& buffer, CfaPattern pattern);

// Method 2: method 1, then, two pixels or more in from each block's edge, the
// gradient-corrected linear interpolation (each estimate corrected by the
// Laplacian of the pixel's own colour), over 512-pixel blocks grown by 6 read
// from the incoming mosaic and written back over the block; then the artifact
// pass unless options.skipArtifactPass.
bool DemosaicBayerMethod2(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern);

// One pass of method 10, a 2-pixel margin on every side untouched. Pass 1:
// green at red and blue pixels along the direction of the smaller gradient
// (neighbour greens plus the second difference of the pixel's own colour),
// both directions averaged on a tie. Pass 0: red and blue as green plus the
// mean colour difference of the neighbours of that colour.
bool DemosaicBayerMethod10Pass(BFImageBuffer& buffer, int pass, CfaPattern pattern);

// Smooths demosaic artifacts: destination becomes source, then every pixel
// inside the border (below 3 counts as 2) where the luminance (3R + 6G + B) / 10
// changes by more than threshold across its 3 x 3 neighbourhood (the larger of
// the horizontal and vertical sums of differences, g) moves towards its
// neighbourhood mean s = (4 v + 2 (direct) + (diagonal)) / 16 as
// (1020 v + g s) / (g + 1020). Both buffers cover the same area.
void SuppressDemosaicArtifacts(BFImageBuffer const& source, BFImageBuffer& destination, int threshold, int border);
