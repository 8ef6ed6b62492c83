#pragma once

#include <array>
#include <cstdint>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class AbortTester;
class BFImageBuffer;
class CfaWorkImage;

// The CPU X-Trans demosaic, in place on a buffer of three interleaved 16-bit
// samples a pixel whose raw value stands in the sample of its own colour. The
// 6 x 6 pattern comes from the raw file: it is checked once here
// (NormaliseXTransPattern) before any method indexes with it. The curve wrap
// is that of DemosaicBayer. Methods: 0 to 4, any other number method 2.
//
// Methods: 0 and 1 (fixed weights, the same), 2 (clamped green), 3
// (homogeneity-directed, on a work copy), 4 (directional green).
bool DemosaicXTrans(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                    bool applyCurve);

// The class (0-8) of each of the 36 cells of a 6-row pattern, cell (i, j) at
// 6 i + j: 0-3 red or blue pixels with greens left, right and above / left,
// right and below / above, below and left / above, below and right; 4-7 the
// top-left, bottom-left, top-right and bottom-right pixels of a 2 x 2 green
// block; 8 the solitary green.
std::array<int32_t, 36> ClassifyXTransCells(CfaPattern const& pattern);

// Methods 0 and 1: every missing colour of every pixel 2 or more from the
// edge is a fixed weighted mean of nearby samples of that colour, the weights
// chosen by the pixel's class. False, nothing changed, for samples other
// than 16 bits or a pattern not of 6 rows.
bool DemosaicXTransFixedWeights(BFImageBuffer& buffer, CfaPattern pattern);

// Method 2: green at red and blue pixels as a colour-difference estimate
// limited to the range of its six greens; then InterpolateXTransRedBlue; then
// the artifact pass over 512-pixel blocks unless options.skipArtifactPass.
// False, nothing changed, as for the fixed weights.
bool DemosaicXTransClampedGreen(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern);

// Method 4: green at red and blue pixels from four directional estimates
// (horizontal, vertical, two diagonals), averaging those whose gradient is
// within 1.5 times the smallest (or below options.gradientFloor - 1); then
// InterpolateXTransRedBlue. A frame of border (below 3: 2) keeps its raw
// greens. False, nothing changed, as for the fixed weights.
bool DemosaicXTransDirectional(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern,
                               int32_t border);

// Markesteijn's homogeneity-directed interpolation in place on an X-Trans
// work image (four samples a pixel): a 6-pixel border of neighbourhood
// means, the green range of every red and blue pixel, then 512-pixel tiles
// overlapping by 16 (8 more for every pass beyond the first), each with four
// directional estimates of which every pixel averages the most homogeneous
// in CIELab; tiles do not show in the result. Two or more passes refine
// the estimates again into four more (eight compete; the tile buffer grows
// from 13 to 25 MB); below one pass red and blue are not interpolated in the
// tiles. False, nothing changed, also without a four-sample array, for a
// pattern size other than 6 or a pattern that is not X-Trans-like; false
// after the border fill when the tile buffer cannot be had. Works on the
// loaded samples without a copy. Abort throws RenderAbortException between
// rows and tiles.
bool DemosaicXTransMarkesteijn(CfaWorkImage& work, AbortTester& abort, int32_t passes);

// Gives every pixel of the band of min(border, width / 2, height / 2)
// pixels along the work image's edges the means of each missing colour over
// its 3 x 3 neighbourhood. Nothing without a four-sample array or for a
// pattern other than 6 x 6.
void FillXTransBorder(CfaWorkImage& work, int32_t border);

// The homogeneity-directed path from a separate raw plane: source holds one
// 16-bit sample a pixel; destination (16-bit, 3 samples a pixel, inside the
// source) receives red, green and blue, interpolated over its area grown by 6
// (clipped to the source) in the perceptual curve domain. False, destination
// untouched, for other layouts, a pattern NormaliseXTransPattern refuses, or
// memory that cannot be had. Abort throws RenderAbortException between steps.
bool DemosaicXTransFromPlane(BFImageBuffer const& source, BFImageBuffer& destination, CfaPattern pattern,
                             AbortTester& abort);

// Red and blue where missing, for pixels 2 or more from the edge, once the
// greens are complete: the weighted mean of that colour's samples within two
// pixels plus the difference between the pixel's green and their greens,
// limited to the range of those samples. False for samples other than 16 bits
// or a pattern not of 6 rows.
bool InterpolateXTransRedBlue(BFImageBuffer& buffer, CfaPattern pattern);
