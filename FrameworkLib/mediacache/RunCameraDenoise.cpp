#include "RunCameraDenoise.h"

#include "CameraDenoise.h"
#include "CopyImageRows.h"
#include "CropRotateValue.h"
#include "FourCharCode.h"
#include "HostSelectionMask.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PipelineRunHelpers.h"
#include "PrePostReadCache.h"
#include "ProgressAbortDelegate.h"
#include "SourceLensCorrection.h"
#include "TransformParameters.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

bool SourceIsCroppedAtRead(const MediaParams& edit)
{
    const QVariant crop = edit.value(fourCharCode("CrRt"));
    const CropRotateValue cropValue(crop.toString(), true);
    if (crop.isValid() && cropValue.isSet
        && (cropValue.angle != 0.0 || cropValue.left != 0.0 || cropValue.top != 0.0 || cropValue.right != 1.0
            || cropValue.bottom != 1.0))
        return true;
    // A perspective transform reshapes the whole image as a crop does.
    const int transformKey = fourCharCode("CrTx");
    const int layer = edit.findLayerWithKey(transformKey);
    if (layer < 0)
        return false;
    TransformParameters transform;
    transform.fromJsonString(edit.value(transformKey, layer).toString());
    return transform != TransformParameters::defaults();
}

void RunCameraDenoise(BFImageBufferPtr& out, const ImageMediaItem& item, const BFImageBufferPtr& source,
                      const IntRect& sourceArea, const IntRect& frame, const IntRect& targetArea,
                      const MediaParams& edit, int threadCount, const std::shared_ptr<ProgressAbortDelegate>& abort,
                      bool allowThumbnail)
{
    out.reset();
    // A decoded 8-bit file is widened on the job's threads, in bands of rows.
    const auto runRows = [threadCount](int rows, const std::function<void(int, int)>& work) {
        constexpr int kBand = 64;
        const int bands = (rows + kBand - 1) / kBand;
#pragma omp parallel for schedule(static) num_threads(std::max(1, threadCount))
        for (int band = 0; band < bands; ++band)
            work(band * kBand, std::min(rows, (band + 1) * kBand));
    };
    // The host's selection mask stays the one-channel mask the host sent.
    const BFImageBufferPtr working =
        HostSelectionMask::isMaskItem(item) ? source : BFImageBuffer::toStandarizedImage(source, runRows);
    if (!working)
        return;
    const bool geometry = SourceIsCroppedAtRead(edit);

    BFImageBufferPtr image;
    // Held by the read cache too: never written over here.
    bool shared = false;
    PrePostReadCache& readCache = PrePostReadCache::instance();
    if (geometry) {
        image = working;
    } else if (readCache.findExactSize(item, QSize(targetArea.Width(), targetArea.Height()), image, allowThumbnail)
                   .Succeeded()
               && image && image->isStandardized()) {
        // Taken only in the layout the later steps expect: a decoded raster
        // held there as read would need widening first.
        shared = true;
    } else if (sourceArea == frame && frame == targetArea) {
        // The decoded raster itself, which the read was offered already
        // (an 8-bit one it refuses on purpose): not held twice.
        image = working;
    } else {
        image = RunResizePipeline(working, sourceArea, frame, targetArea, threadCount, abort);
        if (image && !(abort && abort->AbortRequested())) {
            readCache.addImage(item, image);
            shared = true;
        }
    }
    if (!image || (abort && abort->AbortRequested()))
        return;
    // A run that would leave the raster as it is needs no copy of it: the
    // later steps write only over rasters they alone hold.
    if (!CameraDenoise::leavesAlone(item, edit, *image)) {
        // A private copy: a raster held elsewhere is never changed by the denoise.
        if (image == source || shared) {
            auto copy = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample,
                                                        image->userFlag);
            copy->maxValue = image->maxValue;
            CopyImageRows(*copy, *image, image->area);
            image = copy;
        }
        // The denoise of the raster as it is now: its own area gives the scale
        // against the item's full size. The device first, then the processor;
        // a raster the processor cannot denoise either stays as it is.
        QElapsedTimer timer;
        timer.start();
        CameraDenoise denoise;
        IntRect const area = image->area;
        if (!denoise.denoise_image(item, edit, 0, area, area, image, threadCount, true))
            denoise.denoise_image(item, edit, 0, area, area, image, threadCount, false);
        qDebug().noquote() << QStringLiteral("RunCameraDenoise %1 ms for size %2")
                                  .arg(timer.elapsed())
                                  .arg(QStringLiteral("{%1,%2,%3,%4}")
                                           .arg(area.left)
                                           .arg(area.top)
                                           .arg(area.right)
                                           .arg(area.bottom));
        if (abort && abort->AbortRequested())
            return;
    }
    if (geometry) {
        // The lens is corrected on the whole image, about its optical centre,
        // before the crop and rotation cut it.
        image = SourceLensCorrection::correctOnce(item, edit, image, threadCount, abort);
        if (image)
            image = RunCropRotateResizePipeline(image, sourceArea, frame, targetArea, edit, threadCount, abort);
    }
    if (!image || (abort && abort->AbortRequested()))
        return;
    out = image;
}
