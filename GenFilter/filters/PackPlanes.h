#pragma once

#include "BokehConvolution.h"

class BFImageBuffer;

// Writes linear-light float planes (one per channel of the tile, alpha last)
// into the tile over their common area, in the tile's gamma and sample
// format: colour = (plane / alpha)^(1/gamma) and alpha = alpha^(1/gamma) when
// hasAlpha (colour 0 where alpha is 1e-7 or less), else colour =
// plane^(1/gamma) with an opaque alpha for tiles that have one. 8-bit and
// 16-bit samples are clamped and rounded; negative values count as 0.
void packPlanes(BlurPlaneList const& planes, bool hasAlpha, BFImageBuffer& tile);
