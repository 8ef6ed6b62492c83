#pragma once

#include "RenderStage.h"
#include "SegmentationMaskMap.h"
#include "StrokeList.h"

class LumivaneRenderPipeline;

// Turns a layer's stroke list ("BRst") into the pipeline's layer mask: a
// 16-bit mask (32768 full) valid inside layerMaskArea, feathered by the
// colour constraints' feathering, with the coverage outside it given by the
// list's inverted flag. The mask is kept in the active item's render cache
// with the list that made it; a later list that only appends strokes, or
// points to the last brush stroke, is painted over a copy of the cached mask
// inside the bounding box of the additions. Also prepares the colour
// reference image the colour constraints test, and hands copies of the mask
// to callers that asked for them (request 1; request 3 asks for lasso mode).
class MaskGenerationStage : public RenderStage
{
public:
    MaskGenerationStage(LumivaneRenderPipeline* pipeline, int layer);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The requested area, widened by every enabled segmentation region's
    // strokes, grown by 10 pixels on each side.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    bool LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                       const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry) override;
    void StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                      std::shared_ptr<BFImageBuffer> result) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // True when no colour constraint of the layer's list restricts hue,
    // saturation or lightness.
    bool HasNoActiveColorRange(const MediaParams& params) const;

    // The whole image at the run's scale: the frame of the strokes.
    static IntRect imageArea(const RenderParameters& parameters);
    // The feather sigma of a colour-constraint feathering (0..10).
    static float featherSigma(double feathering);

    class PaintTask;
    class BlurTask;

    bool startOver = true;
    bool processingNeeded = true;
    bool lassoMode = false;
    StrokeList workingList{true};
    SegmentationMaskMap segmentationMasks;
    // The rectangle the paint tasks cover: the whole mask, or the additions.
    IntRect paintArea;
    // The unblurred mask the blur tasks read.
    std::shared_ptr<BFImageBuffer> unblurred;

private:
    void PrepareColorReference(const RenderParameters& parameters, const StrokeList& list);
    BFResult RunSegmentation(RenderParameters& parameters);
    void HandOutCopy(const RenderParameters& parameters, ActiveItemRenderCacheInterface& cache);

    LumivaneRenderPipeline* m_owner;
};
