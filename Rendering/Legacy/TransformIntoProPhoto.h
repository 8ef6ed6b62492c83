#pragma once

#include "ColorManager.h"

class BFImageBuffer;

// The colour transform from an image's colour space and sample format into
// ProPhoto RGB in the sample format of output (perceptual intent); empty when
// the colour manager cannot join the two.
ColorManager::ColorTransformPtr TransformIntoProPhoto(BFImageBuffer const& input, BFImageBuffer const& output,
                                                      bool keepInCache);
