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
// CfaWorkImage copy of the buffer (false leaves the buffer untouched); the
// block-wise variant 0 (and below) runs DemosaicBayerHomogeneityTile on
// 512-pixel blocks grown by 6, each copied out and written back over the
// block, and reports true; above 2 is false. smoothCounts and highlightLevel
// serve the block-wise variant only. Throws std::bad_alloc when a block's
// buffers cannot be had.
bool DemosaicBayerHomogeneity(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern,
                              bool smoothCounts, int32_t variant, float highlightLevel);

// One block of the block-wise variant: H is the source (never changed), V
// receives the result. Both directions are estimated, converted to Lab in
// strips of 188 rows (200 with the 12 shared with the next strip) and every
// pixel from 6 rows into each strip takes the more homogeneous direction
// (3 x 3 sums of its counts with smoothCounts), or the mean of both at equal
// counts and where the row-wise luminance reaches highlightLevel of full
// scale. False for samples other than 16 bits or a refused pattern.
bool DemosaicBayerHomogeneityTile(DemosaicOptions const& options, BFImageBuffer const& H, BFImageBuffer& V,
                                  CfaPattern pattern, bool smoothCounts, float highlightLevel);

// The whole-image forms on a Bayer work image, in place: 256-pixel tiles with
// a four-step green estimate, or 512-pixel tiles with a clipped one. False
// when the work image has no three-sample array or the scratch area cannot be
// had; true, nothing changed, for images under 10 x 10 (8 x 8).
bool AhdWorkImage256(CfaWorkImage& work);
bool AhdWorkImage512(CfaWorkImage& work);
