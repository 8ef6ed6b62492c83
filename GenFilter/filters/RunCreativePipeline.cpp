/*
 * Renders an item's edit in two block-wise runs over one source: a statistics run with empty
 * settings, then the full edit, which is given those statistics before it starts. Both requests
 * receive the same destination image. CreativeRenderParameters first cuts the settings down to
 * what the requested kind and display mode call for. A failure at any step ends the work with an
 * empty pointer and its code in outcome.
 */
#include "RunCreativePipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BFResult.h"
#include "ColorManager.h"
#include "ComputeBasicStatisticsPipeline.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"
#include "ParameterRegistry.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "ProgressAbortDelegate.h"
#include "RunPipelineInBlocks.h"

#include <QSet>

namespace {
bool isSharpeningDisplay(int code)
{
    return code == fourCharCode("PVsa") || code == fourCharCode("PVsm") || code == fourCharCode("PVsr");
}

// "None" is the registered default: what a layer without a transform reads
// as. Such a layer moves no pixels, and kept it would add its other
// adjustments to a preview of the shown layer's detail.
bool hasTransformText(const MediaParams& params, int layer)
{
    QString const text = params.value(EditKey::Transform, layer).toString();
    return !text.isEmpty() && text != QLatin1String("None");
}
}  // namespace

MediaParams CreativeRenderParameters(const MediaParams& params, int kind)
{
    MediaParams edit(params);
    if (kind == ActiveItemRenderCacheInterface::kRenderAllLayers)
    {
        edit.displayParams().setDisplayMode(0);
        return edit;
    }
    if (!isSharpeningDisplay(edit.value(EditKey::DisplayMode).toInt()))
        return edit;

    // A negative layer number is read as layer 0.
    int const shown = std::max(0, edit.value(EditKey::LayerToShow).toInt());
    // Going from the top down keeps the indices still to be visited valid while layers are
    // removed: with five layers and layer 1 shown, 4, 3 and 2 are tested in turn, and 1 and 0 are
    // left alone.
    for (int i = edit.layerCount() - 1; i > shown; --i)
        if (!hasTransformText(edit, i))
            edit.removeLayer(i);
    // A shown index past the last layer skips this filtering, but the overall intensity is still
    // removed below.
    if (edit.isValidLayerIndex(shown))
    {
        ParameterRegistry const& registry = ParameterRegistry::instance();
        QSet<int> kept;
        for (int key : registry.parametersInCategory(fourCharCode("Shrp")))
            kept.insert(key);
        for (int key : registry.parametersInCategory(fourCharCode("NsRd")))
            kept.insert(key);
        // The layer is edited as a separate record and stored back whole. erase returns the entry
        // after the removed one, so the iterator moves on exactly once in either case.
        MediaParams::Layer record = edit.layer(shown);
        for (auto it = record.values.begin(); it != record.values.end();)
            it = kept.contains(it.key()) ? std::next(it) : record.values.erase(it);
        edit.setLayer(shown, record);
    }
    edit.removeValue(EditKey::OverallIntensity);
    return edit;
}

std::shared_ptr<BFImageBuffer> RunCreativePipeline(const std::shared_ptr<ProgressAbortDelegate>& progress,
                                                   int taskCount, const MediaParams& params,
                                                   const IntRect& sourceArea, const IntRect& targetFrame,
                                                   int randomSeed, int kind,
                                                   std::shared_ptr<BFImageBuffer> source,
                                                   const std::shared_ptr<BFImageBuffer>& selectionMask,
                                                   const IntRect& targetArea,
                                                   ActiveItemRenderCacheInterface* cache,
                                                   const ImageMediaItemPtr& item, int* outcome)
{
    const auto failed = [outcome](int code) -> std::shared_ptr<BFImageBuffer> {
        if (outcome)
            *outcome = code;
        return nullptr;
    };
    // Success is written up front, so later exits touch outcome only through failed.
    if (outcome)
        *outcome = BFResult::kSuccess;
    if (!source || targetArea.IsEmpty())
        return failed(BFResult::kFailure);

    PixelOrganization organization(source->organization);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto destination = std::make_shared<BFImageBuffer>(organization, targetArea, 2, source->userFlag);
    destination->maxValue = 32768;

    // Stays at -1 by -1 when there is no item or its size is not valid. Both requests take its
    // address, so it is declared outside the statistics block.
    Vector2<int> itemSize(-1, -1);
    if (item && item->imageSize().isValid())
        itemSize = Vector2<int>(item->imageSize().width(), item->imageSize().height());
    int const orientation = OrientationOf(source->organization);

    // The statistics of the source, with a progress object of its own that
    // is never aborted and reports nowhere.
    QVector<GlobalStatistics> statistics;
    {
        // The empty MediaParams keeps the edit out of this run. The source's orientation goes in
        // here, while the full edit's request passes 1 in that place.
        PipelineRunRequest request(std::make_shared<ProgressAbortDelegate>(), orientation, 0, &itemSize, taskCount,
                                   MediaParams(), false, false, true, sourceArea, sourceArea, sourceArea,
                                   targetFrame, randomSeed, kind, source, nullptr, destination, cache);
        // Two pointers to one object: the runner takes the base-class pointer, and the concrete
        // one stays at hand to read the statistics afterwards.
        auto statisticsPipeline = std::make_shared<ComputeBasicStatisticsPipeline>();
        std::shared_ptr<RenderPipeline> pipeline = statisticsPipeline;
        if (const int code = RunPipelineInBlocks(request, pipeline); code != BFResult::kSuccess)
            return failed(code);
        statistics = statisticsPipeline->globalStatistics;
    }
    // A run can report success and still leave no statistics; the full edit does not start without
    // them.
    if (statistics.isEmpty())
        return failed(BFResult::kFailure);

    PipelineRunRequest request(progress, 1, 0, &itemSize, taskCount, CreativeRenderParameters(params, kind), false,
                               false, true, sourceArea, sourceArea, sourceArea, targetFrame, randomSeed, kind,
                               source, nullptr, destination, cache);
    // Dropped only after the request has been given the source. Held until the return, this share
    // would keep the pixels in memory throughout the full edit; the statistics request has already
    // gone with its block.
    source.reset();
    request.releaseSource = true;
    request.item = item;
    request.selectionMask = selectionMask;
    auto fullEdit = std::make_shared<LumivaneRenderPipeline>(randomSeed);
    fullEdit->globalStatistics = statistics;
    std::shared_ptr<RenderPipeline> pipeline = fullEdit;
    if (const int code = RunPipelineInBlocks(request, pipeline); code != BFResult::kSuccess)
        return failed(code);
    return destination;
}
