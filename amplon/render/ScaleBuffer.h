#pragma once

#include "BFImageBuffer.h"
#include "BFImageUtilsScaling.h"
#include "IntRect.h"
#include "PixelOrganization.h"

namespace amplon::ImageResize {

// Scales sourceArea of source onto destinationArea into destination's own
// area, in at most tileCount tiles on the global thread pool, and waits for
// them, with the resampling method interpolation (BFImageUtils::Interpolation).
// Samples of 1 or 2 bytes; other sizes leave the destination alone. A tile
// that fails leaves its part unwritten (logged).
void ScaleBuffer(BFImageBuffer& destination, BFImageBuffer const& source, int bytesPerSample,
                 PixelOrganization const& organization, IntRect const& sourceArea, IntRect const& destinationArea,
                 int tileCount, int interpolation = BFImageUtils::Bilinear);

} // namespace amplon::ImageResize
