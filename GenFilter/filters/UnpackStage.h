#pragma once

#include "ColorManager.h"
#include "RenderStage.h"

// First stage of a full edit: the block input (8-bit, 16-bit or float, in any
// colour space the colour manager reads) becomes a new float working image in
// the working colour space, ProPhoto RGB or linear ProPhoto RGB, strip by
// strip. Camera-native input passes through unchanged: the basic stages
// render its colour. A cached result stays valid while the source's colour
// space, the working colour space and the display mode ("BKpm") stay the same.
class UnpackStage : public RenderStage
{
public:
    explicit UnpackStage(RenderPipeline* pipeline);

    // The work is done in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    bool LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                       const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry) override;
    void StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                      std::shared_ptr<BFImageBuffer> result) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // ProPhoto RGB (1003), or linear ProPhoto RGB (1103) when the stage that
    // follows linearises anyway: one conversion of every pixel instead of two.
    int workingColorSpace = ColorManager::kProPhotoRGB;

    // The conversion of the last run; shared read-only by its tasks.
    ColorManager::ColorTransformPtr transform;
    // The input is read once (the run says so): the tasks give its rows
    // back as they convert them.
    bool releaseInput = false;
};
