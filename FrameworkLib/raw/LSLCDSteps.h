#pragma once

#include <vector>

#include "IntRect.h"

class BFImageBuffer;

// The steps the fast and reference forms of the luma-chroma demosaic share.

// How far an output pixel's result reaches into the mosaic: five pixels for
// the 7-pixel chroma sums over the 5-tap carrier filters, one more to spare.
// The work area carries this margin so that every tile gets the values a
// whole-image run gives.
constexpr int kLslcdReach = 6;

// The area the demosaic of output's tile reads (output grown by
// kLslcdReach, clipped to source), or an empty one when the call must be refused: the arguments are unusable
// (bayerDemosaicInputsUsable) or the work area is 10 pixels or less in either
// direction.
IntRect lslcdWorkArea(const BFImageBuffer* source,
                      const BFImageBuffer* output,
                      const std::vector<std::vector<int>>& pattern);

// The last step, for one pixel. From the working-domain mosaic value v, the
// first chroma carrier e, the row and column estimates h and s of the second
// carrier and their blend weight w, gives the pixel's R, G, B in rgb, clamped
// to 0..65535 and truncated; NaN (a degenerate blend weight) gives 0. colour is
// the pixel's code (0 red, 1 green, 2 blue; any other gives black); redRow
// tells whether the pixel's pattern row holds red, which sets the sign of the
// second carrier at green pixels. Overbright pixels (luma above 65535) keep
// their channel ratios.
void lslcdPixel(float v, float e, float h, float s, float w, int colour, bool redRow, int rgb[3]);
