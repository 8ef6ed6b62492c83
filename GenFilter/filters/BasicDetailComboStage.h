#pragma once

#include "RenderStage.h"

class LumivaneRenderPipeline;

// The default rendering of linear input inside the base layer stage: the
// white balance with detail, then the basic panel, both of layer 0 and both
// with the run's edit as the caller set it. Never part of a stage list; the
// result is left in the run's output image.
class BasicDetailComboStage : public RenderStage
{
public:
    explicit BasicDetailComboStage(LumivaneRenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

private:
    LumivaneRenderPipeline* m_owner;
};
