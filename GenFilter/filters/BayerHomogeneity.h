#pragma once

#include <cstdint>

#include "CfaPattern.h"
#include "DemosaicOptions.h"

class BFImageBuffer;
class CfaWorkImage;

// Bayer method 3, adaptive homogeneity-directed demosaicing: green is
// estimated along the rows and along the columns, red and blue completed in
// both, both converted to CIE L*a*b*, and every pixel takes the direction
// whose 3 x 3 neighbourhood is more homogeneous (the mean on a tie).
//
// variant 2 runs AhdWorkImage256 and variant 1 AhdWorkImage512 on a
// CfaWorkImage copy of the buffer; the block-wise variant 0 (and below) is not
// available and fails with a log line; above 2 is false. False leaves the
// buffer untouched.
bool DemosaicBayerHomogeneity(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern,
                              bool smoothCounts, int32_t variant, float highlightLevel);

// The whole-image forms on a Bayer work image, in place: 256-pixel tiles with
// a four-step green estimate, or 512-pixel tiles with a clipped one. False
// when the work image has no three-sample array or the scratch area cannot be
// had; true, nothing changed, for images under 10 x 10 (8 x 8).
bool AhdWorkImage256(CfaWorkImage& work);
bool AhdWorkImage512(CfaWorkImage& work);
