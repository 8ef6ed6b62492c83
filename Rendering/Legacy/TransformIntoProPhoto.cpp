/*
 * Asks the shared colour manager for a transform from the input's profile to the standard ProPhoto
 * RGB profile. Only sample size, maximum value and the alpha flag are read from output. Its colour
 * space is not looked at, so the caller must tag that buffer as ProPhoto RGB itself.
 */
#include "TransformIntoProPhoto.h"

#include "BFImageBuffer.h"

ColorManager::ColorTransformPtr TransformIntoProPhoto(BFImageBuffer const& input, BFImageBuffer const& output,
                                                      bool keepInCache)
{
    ColorManager& manager = ColorManager::instance();
    return manager.getColorTransform(manager.profileFor(input.organization),
                                     input.bytesPerSample,
                                     input.maxValue,
                                     input.organization.hasAlpha,
                                     manager.standardProfile(ColorManager::kProPhotoRGB),
                                     output.bytesPerSample,
                                     output.maxValue,
                                     output.organization.hasAlpha,
                                     0,
                                     keepInCache);
}
