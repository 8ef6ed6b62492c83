#pragma once

#include "BFImageBuffer.h"
#include "CropAndRotationParameters.h"
#include "IntRect.h"

#include <memory>

class ProgressAbortDelegate;

// Makes the overlay image for a target area: the source converted to 16-bit
// ProPhoto RGB, turned by the quarter-turn orientation code (1, 3, 6 or 8),
// mirrored by the flips and drawn with the crop and rotation into the output
// area that fitMode gives (see ProcessOverlayPipeline::OutputArea). offset
// (two floats) and crop may be null. progress (not owned, may be null) is
// asked about aborts from pool threads; its progress is not reported. Empty
// on any failure, abort included.
std::shared_ptr<BFImageBuffer> RunProcessOverlayPipeline(const std::shared_ptr<BFImageBuffer>& source, int taskCount,
                                                         const IntRect& targetArea, int fitMode, bool flipHorizontal,
                                                         float scale, float angle, bool flipVertical,
                                                         const float* offset, const CropAndRotationParameters* crop,
                                                         ProgressAbortDelegate* progress, int orientation);
