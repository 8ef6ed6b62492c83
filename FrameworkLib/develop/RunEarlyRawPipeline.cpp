/*
 * Sets up and runs one early raw develop: it checks the mosaic, fills a settings object, prepares
 * an optional linearizer, works out which area to develop, and lets an EarlyRawRenderPipeline
 * write into a fresh 16-bit buffer. The steps build on each other, since the clipped active area
 * decides the developable area, which clips the crop, which in turn fixes the output area. The
 * caller's output is assigned in the last statement, so an early return or an exception leaves it
 * empty.
 */
#include "RunEarlyRawPipeline.h"
#include "ColorManager.h"

#include <stdexcept>

#include "ActiveItemRenderCacheInterface.h"
#include "DngException.h"
#include "DngHost.h"
#include "DngLinearizationInfo.h"
#include "DngPixelTypeForSampleSize.h"
#include "EarlyRawOutputArea.h"
#include "EarlyRawPipelineSettings.h"
#include "EarlyRawRenderPipeline.h"
#include "FourCharCode.h"
#include "ImageOrientation.h"
#include "IntRectToDngRect.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "RawLinearizePlane.h"
#include "RunPipelineInBlocks.h"

namespace {


} // namespace

void RunEarlyRawPipeline(BFImageBufferPtr& output,
                         const BFImageBufferPtr& mosaic,
                         const QSize& requestedSize,
                         const IntRect& crop,
                         int threadCount,
                         DngHost* host,
                         const std::vector<std::vector<int>>& cfaPattern,
                         int cfaLayout,
                         int fujiLayout,
                         int fujiWidth,
                         std::pair<int, int> fujiSize,
                         std::shared_ptr<const DngLinearizationInfo> linearization,
                         std::shared_ptr<LensCorrection> extra,
                         bool useDataMaximum,
                         std::shared_ptr<ProgressAbortDelegate> progress,
                         bool mosaicReusable,
                         const std::vector<double>& cameraNeutral)
{
    output.reset();
    DngHost localHost;
    // The local host stands in when the caller passes none. It is declared ahead of the settings
    // that hold the linearizer, so it outlives them.
    DngHost* const tableHost = host ? host : &localHost;
    if (!mosaic)
        throw std::invalid_argument("RunEarlyRawPipeline: no mosaic");
    // An empty, planar or multi-channel mosaic ends quietly with an empty output, while a null one
    // throws.
    if (mosaic->area.IsEmpty() || mosaic->pixelStep != 1 || mosaic->organization.IsPlanar())
        return;

    EarlyRawPipelineSettings settings;
    settings.patternKind = EarlyRawOutputArea::patternKind(cfaPattern);
    settings.cfaPattern = cfaPattern;
    settings.cfaLayout = cfaLayout;
    settings.fujiLayout = fujiLayout;
    settings.fujiWidth = fujiWidth;
    settings.fujiSize = fujiSize;
    settings.extra = extra;
    settings.activeArea = mosaic->area;
    settings.cameraNeutral = cameraNeutral;

    // The linearisation reads the mosaic inside its active area, which comes
    // from the file: it is clipped to the mosaic, and nothing left is an error.
    std::shared_ptr<DngLinearizationInfo> info;
    IntRect developable = mosaic->area;
    if (linearization) {
        // Works on a copy, because the active area is rewritten below and the caller's data is
        // const.
        info = std::make_shared<DngLinearizationInfo>(*linearization);
        IntRect active = DngRectToIntRect(info->activeArea);
        // An empty active area stands for the whole mosaic; only an area that misses the mosaic
        // altogether is an error.
        if (active.IsEmpty())
            active = mosaic->area;
        active = active.Intersection(mosaic->area);
        if (active.IsEmpty())
            DngException::throwBadFormat();
        // The clipped area must be written back before the linearizer is built, as the linearizer
        // is constructed from this copy.
        info->activeArea = IntRectToDngRect(active);
        settings.activeArea = active;
        settings.linearizer = std::make_shared<RawLinearizePlane>(
            tableHost, *info, uint32_t(DngPixelTypeForSampleSize(mosaic->bytesPerSample)),
            RawLinearizePlane::kShort, 0, useDataMaximum);
        // The linearised mosaic starts at the active area's corner.
        developable = active.OffsetToOrigin();
    }

    IntRect developCrop = crop;
    // The crop of a staggered sensor is passed on unclipped; for the other layouts it is cut to
    // the developable area. With an active area of (10, 20) to (110, 220), the developable area is
    // (0, 0) to (100, 200), so a crop is measured from the active corner and not from the
    // mosaic's.
    if (cfaLayout != EarlyRawOutputArea::kStaggeredLayout) {
        developCrop = crop.Intersection(developable);
        if (developCrop.IsEmpty())
            throw std::invalid_argument("RunEarlyRawPipeline: the crop lies outside the image");
    }
    const EarlyRawOutputArea areas =
        EarlyRawOutputArea::forRequest(developCrop, mosaic->area, cfaPattern, cfaLayout, fujiWidth, fujiSize.second,
                                       requestedSize.width(), requestedSize.height());
    settings.mosaicReusable = mosaicReusable;
    if (areas.outputArea.IsEmpty())
        return;

    std::shared_ptr<RenderPipeline> pipeline = std::make_shared<EarlyRawRenderPipeline>(settings);

    // The linearise-only layout hands back the mosaic itself.
    PixelOrganization organization = cfaLayout == EarlyRawRenderPipeline::kLineariseOnly
                                         ? PixelOrganization(ColorModelSingleChannel, 1, false)
                                         : PixelOrganization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kCameraNative);
    setImageOrientationCode(organization, imageOrientationCode(mosaic->organization));
    // Two bytes per sample match the maximum of 65535 set next.
    auto developed = std::make_shared<BFImageBuffer>(organization, areas.outputArea, 2);
    developed->maxValue = 65535;

    ActiveItemRenderCacheInterface cache;
    // A correction handed to the develop applies what its profile corrects.
    MediaParams params;
    // Without a correction the parameters stay empty; with one, three modes are switched on and
    // three amounts are set to 100.
    if (extra) {
        for (int mode : {fourCharCode("LCep"), fourCharCode("LCec"), fourCharCode("LCev")})
            params.setValue(mode, 1);
        for (int amount : {fourCharCode("LCpd"), fourCharCode("LCvc"), fourCharCode("LCpv")})
            params.setValue(amount, 100);
    }
    const IntRect& mosaicArea = mosaic->area;
    PipelineRunRequest request(progress, 1, 0, nullptr, threadCount, params, false, false, true, mosaicArea,
                               mosaicArea, mosaicArea, areas.mosaicTarget, 1, 0, mosaic, nullptr, developed, &cache);
    // A failed or aborted run drops the developed buffer here, so no half-finished image reaches
    // the caller.
    if (RunPipelineInBlocks(request, pipeline) != 0)
        return;
    // The area is moved to the origin only after the run, because the buffer was created at the
    // output area's own coordinates.
    developed->area = EarlyRawOutputArea::placedAtOrigin(developed->area);
    output = developed;
}
