#include "RunCameraDenoise.h"

#include "CropRotateValue.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "ProgressAbortDelegate.h"

void RunCameraDenoise(BFImageBufferPtr& out, const ImageMediaItem&, const BFImageBufferPtr& source,
                      const IntRect& sourceArea, const IntRect& frame, const IntRect& targetArea,
                      const MediaParams& edit, int threadCount, const std::shared_ptr<ProgressAbortDelegate>& abort)
{
    out.reset();
    const BFImageBufferPtr working = BFImageBuffer::toStandarizedImage(source);
    if (!working)
        return;
    const QVariant crop = edit.value(fourCharCode("CrRt"));
    const CropRotateValue cropValue(crop.toString(), true);
    const bool geometry = crop.isValid() && cropValue.isSet
        && (cropValue.angle != 0.0 || cropValue.left != 0.0 || cropValue.top != 0.0 || cropValue.right != 1.0
            || cropValue.bottom != 1.0);

    BFImageBufferPtr image;
    if (geometry) {
        image = RunCropRotateResizePipeline(working, sourceArea, frame, targetArea, edit, threadCount, abort);
    } else if (sourceArea == frame && frame == targetArea) {
        image = working;
    } else {
        image = RunResizePipeline(working, sourceArea, frame, targetArea, threadCount, abort);
    }
    if (!image || (abort && abort->AbortRequested()))
        return;
    // A private copy: a raster held elsewhere is never changed by later steps.
    if (image == source) {
        auto copy = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample,
                                                    image->userFlag);
        copy->maxValue = image->maxValue;
        copy->CopyFrom(image->area, *image);
        image = copy;
    }
    out = image;
}
