#pragma once

#include <cstdint>

#include "DemosaicOptions.h"
#include "IntRect.h"

class BFImageBuffer;

// Copies RGB pixels (three interleaved samples) from source into destination,
// turned by orientation: 0 or 1 none, 3 a half turn, 6 and 8 quarter turns;
// any other value copies nothing. frame's width and height are the extent of
// the turned image; a and b (negative counts as 0) offset into the source.
// Nothing happens when the sample sizes differ, a buffer has fewer than three
// interleaved samples a pixel, or an area is empty. Destination pixels whose
// source lies outside the source keep their values.
void CopyOrientedRegion(DemosaicOptions const& options,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination,
                        IntRect const& frame,
                        int32_t a,
                        int32_t b,
                        int32_t orientation);
