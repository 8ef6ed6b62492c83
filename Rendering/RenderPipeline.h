#pragma once

#include "IntRect.h"

#include <QSet>

#include <memory>
#include <vector>

class ActiveItemRenderCacheInterface;
class BFImageBuffer;
class MediaParams;
class RenderParameters;
class RenderStage;

// An ordered list of stages that turns a source image into a rendered one.
// RunPipelineInBlocks drives it; every hook has a default so that a simple
// pipeline only builds its stages. One pipeline object serves one run at a
// time, since BuildStages replaces the whole list.
class RenderPipeline
{
public:
    RenderPipeline();
    virtual ~RenderPipeline();

    // First release all stages, then append the new ones.
    virtual void BuildStages(const MediaParams& params, int kind);
    virtual void Prepare(bool prepareFlag);
    // The blocks rendered one after another; the base gives the area itself.
    virtual std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams& params);
    // The area to render for outputArea; asked before the stages are built.
    virtual void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint,
                                        const MediaParams& params, IntRect& inputArea, double inverseScale);
    virtual void OutputAreaForInputArea(const IntRect& first, const IntRect& second, const IntRect& inputArea,
                                        IntRect& outputArea);
    // The last stage whose result the cache holds for this block (-1: none),
    // an image to start from, and stages whose results the run keeps.
    virtual void FindCachedStartStage(ActiveItemRenderCacheInterface& cache, RenderParameters& parameters,
                                      std::vector<IntRect>& stageOutputAreas, int& startStage,
                                      std::shared_ptr<BFImageBuffer>& startImage, std::vector<int>& keptStages);
    virtual QSet<int> MaskStagesToRender(int firstStage, MediaParams* params);
    // The float image a statistics pass of the pipeline rendered, for stages
    // whose own input is not one; the base has none.
    virtual std::shared_ptr<BFImageBuffer> WorkingImage() const;

    // Sets every stage's index to its position in the list.
    void NumberStages();

    bool cachedStartAllowed = false;
    std::vector<std::shared_ptr<RenderStage>> stages;
    // Set once a stage of the current run has stored a new result; later
    // stages then never load from the cache. Cleared at the start of a run.
    bool resultStored = false;

protected:
    // Releases the stages from the last to the first.
    void ReleaseStages();
};

using RenderPipelinePtr = std::shared_ptr<RenderPipeline>;
