#pragma once

#include "RenderStage.h"
#include "SingleChannelImage.h"
#include "SpotFixInfoList.h"

class BrushStroke;
class MediaParams;
class ProgressRange;

// Removes blemishes: applies the spot list ("SptF") of the first layer, one
// spot after another, each cloning or healing its painted destination from
// its source position. Between its cache lookup and its processing the stage
// keeps the spots that changed, so that an edit of a few spots re-renders
// only those on top of the cached result: the old versions' footprints are
// restored from the spot-free input, then the new versions are applied.
class SpotFixStage : public RenderStage
{
public:
    explicit SpotFixStage(RenderPipeline* pipeline, int layer = 0);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The output area grown by the source areas of every spot, plus a pixel.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;
    // The number of spots.
    double RelativeCost(const RenderParameters& parameters) override;
    bool LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                       const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry) override;
    void StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                      std::shared_ptr<BFImageBuffer> result) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // Applies the spots (apply) or copies the input over their footprints.
    BFResult ApplySpotList(RenderParameters& parameters, ProgressRange& progress,
                           ActiveItemRenderCacheInterface& cache, const SpotFixInfoList& list, bool apply);
    BFResult MultiThreadedGenerateMask(RenderParameters& parameters, const BrushStroke& stroke,
                                       SingleChannelImage<unsigned short>& mask, ActiveItemRenderCacheInterface cache);
    BFResult MultiThreadedClone(RenderParameters& parameters, const Vector2<float>& sourcePosition,
                                const SingleChannelImage<unsigned short>& mask, BFImageBuffer& destination,
                                ActiveItemRenderCacheInterface cache);
    // Heals the output through the mask from the input.
    BFResult MultiThreadedBlendWithShepardsMethod(RenderParameters& parameters, const Vector2<float>& sourcePosition,
                                                  const SingleChannelImage<unsigned short>& mask,
                                                  ActiveItemRenderCacheInterface cache);
    static std::vector<std::shared_ptr<RenderStageTask>> MakeCopyTasks(int taskCount, RenderParameters& parameters,
                                                                       BFImageBuffer& output, SpotFixStage& stage);

    // The spot list of a layer; empty for a value of another type.
    static SpotFixInfoList spotList(const MediaParams& params, int layer);
    // A hard stroke over the whole footprint of a spot's stroke: its radius
    // plus its feather, at full pressure.
    static BrushStroke restoreStroke(const BrushStroke& stroke, const IntRect& imageArea);
    // The whole image at render scale, in which spot coordinates are relative.
    static IntRect imageArea(const RenderParameters& parameters);

    bool exactMatch = false;
    bool reloadList = false;
    SpotFixInfoList addList;
    SpotFixInfoList deleteList;

private:
    // The stage's input at the cache lookup, before a cached result handed
    // out for an incremental update takes its place: the picture without
    // spots, from which old spot versions are restored.
    std::shared_ptr<BFImageBuffer> spotFreeInput;
    bool incrementalEntry = false;
};
