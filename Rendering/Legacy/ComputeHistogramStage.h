#pragma once

#include "RenderStage.h"

// Last histogram stage: counts the three colour channels of every strip into
// 256 bins and, when every strip succeeded, merges the counts into the
// pipeline's histogram. It leaves no output image.
class ComputeHistogramStage : public RenderStage
{
public:
    explicit ComputeHistogramStage(RenderPipeline* pipeline);

    // Tasks are made in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The bin of a sample v of full scale max (255 or 32768); samples above
    // full scale count in the top bin.
    static int BinOf(unsigned v, unsigned max);

private:
    class ComputeHistogramTask;
};
