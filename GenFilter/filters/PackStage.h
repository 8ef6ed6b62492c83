#pragma once

#include "RenderStage.h"

// Last stage of every full edit: writes the float working image into the
// caller's 8-bit or 16-bit output, strip by strip.
class PackStage : public RenderStage
{
public:
    explicit PackStage(RenderPipeline* pipeline);

    static constexpr int kLayer = 99;

    // One PackStageTask per horizontal strip of the current output.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    // Fails (-1) when the input is not a float image covering the output:
    // the output would keep pixels nobody wrote.
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;
};
