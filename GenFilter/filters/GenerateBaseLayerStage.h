#pragma once

#include "ColorManager.h"
#include "RenderStage.h"

class LumivaneRenderPipeline;
class StrokeList;

// The first stage of every layer: puts what lies under the layer into the
// pipeline's baseImage, while the current image goes on unchanged to the
// layer's own stages. A layer that covers everything at full strength needs
// no base. Linear camera data gets the default rendering as its base; any
// other image is its own base, shared. The base is cached with the layer's
// stroke state (whether it has strokes, whether it is inverted) beside its
// key values.
class GenerateBaseLayerStage : public RenderStage
{
public:
    GenerateBaseLayerStage(LumivaneRenderPipeline* pipeline, int layer);
    ~GenerateBaseLayerStage() override;

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    bool LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                       const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry) override;
    void StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                      std::shared_ptr<BFImageBuffer> result) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The key values of the layer followed by whether its stroke list has
    // strokes and whether it is inverted.
    QList<QVariant> StoredValues(const MediaParams* params) const;

    // ProPhoto to sRGB for colour rows and sRGB back to ProPhoto for grey
    // rows: held while the black-and-white base of a blending edit is made
    // (ConvertForBWBlendingTask reads them), empty otherwise.
    ColorManager::ColorTransformPtr toSRGBTransform;
    ColorManager::ColorTransformPtr fromSRGBTransform;

private:
    // The black-and-white base over the incoming image (a "Blend with B&W"
    // edit in black-and-white mode). False when the colour transforms are not
    // to be had, which leaves the colour base.
    bool MakeBlackAndWhiteBase(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> const& progress,
                               ActiveItemRenderCacheInterface& cache, BFResult& result);

    LumivaneRenderPipeline* m_owner;
};
