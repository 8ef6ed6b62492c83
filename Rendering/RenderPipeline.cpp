/*
 * Supplies the defaults of a plain pipeline: no stages built, a single block, equal input and
 * output areas, and nothing taken from the cache. NumberStages has to run after the list is
 * filled, since stages use their index when they look up and store results.
 */
#include "RenderPipeline.h"

#include "BFImageBuffer.h"
#include "RenderStage.h"

RenderPipeline::RenderPipeline() = default;

RenderPipeline::~RenderPipeline()
{
    ReleaseStages();
}

void RenderPipeline::ReleaseStages()
{
    // std::vector leaves the order in which it destroys its elements open; popping from the back
    // fixes it.
    while (!stages.empty())
        stages.pop_back();
}

void RenderPipeline::BuildStages(const MediaParams&, int) {}

void RenderPipeline::Prepare(bool) {}

std::vector<IntRect> RenderPipeline::DivideIntoBlocks(const IntRect& area, const MediaParams&)
{
    return {area};
}

void RenderPipeline::InputAreaForOutputArea(const IntRect& outputArea, const IntRect&, const MediaParams&,
                                            IntRect& inputArea, double)
{
    inputArea = outputArea;
}

void RenderPipeline::OutputAreaForInputArea(const IntRect&, const IntRect&, const IntRect& inputArea,
                                            IntRect& outputArea)
{
    outputArea = inputArea;
}

void RenderPipeline::FindCachedStartStage(ActiveItemRenderCacheInterface&, RenderParameters&, std::vector<IntRect>&,
                                          int& startStage, std::shared_ptr<BFImageBuffer>& startImage,
                                          std::vector<int>& keptStages)
{
    startStage = -1;
    startImage.reset();
    keptStages.clear();
}

QSet<int> RenderPipeline::MaskStagesToRender(int, MediaParams*)
{
    return QSet<int>();
}

void RenderPipeline::NumberStages()
{
    // Empty slots are skipped but still counted: in a list of A, null, B, stage B gets index 2.
    for (size_t i = 0; i < stages.size(); ++i)
        if (stages[i])
            stages[i]->index = static_cast<int>(i);
}

std::shared_ptr<BFImageBuffer> RenderPipeline::WorkingImage() const
{
    return nullptr;
}
