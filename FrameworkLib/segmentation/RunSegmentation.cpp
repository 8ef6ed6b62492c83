/*
 * Routes one region either to a colour cloud or to the segmentation's own refinement, and reports
 * the outcome as a bool plus a status on the segmentation.
 */
#include "RunSegmentation.h"

#include "ColorCloud.h"
#include "MaskSegmentation.h"

namespace
{

bool runColorCloud(MaskSegmentation& segmentation, BFImageBufferPtr const& colorReferenceImage,
                   BFImageBufferPtr const& labelMap, BFImageBufferPtr const& regionMask)
{
    ColorCloud cloud;
    cloud.setThreadCount(segmentation.requestedThreads());
    // Each step needs the one before it, and && skips the rest after the first failure.
    bool const ok = cloud.set_images(colorReferenceImage, regionMask, labelMap) && cloud.convert_colours() &&
                    cloud.initialize() && cloud.dilate() && cloud.build_the_mask();
    // A status that is already set is kept; 82 only fills an errorCode still at 0, so failure
    // never looks like success.
    if (!ok && segmentation.errorCode == 0)
        segmentation.errorCode = 82;
    return ok;
}

}  // namespace

bool RunSegmentation(MaskSegmentation& segmentation, BFImageBufferPtr const& baseImage,
                     BFImageBufferPtr const& colorReferenceImage, BFImageBufferPtr const& labelMap,
                     BFImageBufferPtr const& pristineMap, BFImageBufferPtr const& regionMask, bool useDevice)
{
    // This branch uses neither the base image, the pristine map nor useDevice.
    if (segmentation.refinementMethod == 31)
        return runColorCloud(segmentation, colorReferenceImage, labelMap, regionMask);
    return segmentation.segmentRegion(colorReferenceImage, labelMap, regionMask, pristineMap, useDevice, baseImage);
}
