#pragma once

#include "ColorManager.h"
#include "RenderStage.h"

// Last stage of every full edit: writes the float working image into the
// caller's 8-bit or 16-bit output, strip by strip. Between the ProPhoto
// spaces (and into an output without colour space) only the gamma changes;
// into any other space the samples are converted by the colour manager.
class PackStage : public RenderStage
{
public:
    explicit PackStage(RenderPipeline* pipeline);

    static constexpr int kLayer = 99;

    // One PackStageTask per horizontal strip of the current output.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    // Fails (-1), with a log line, when the input is not a float image
    // covering the output or the output is neither 8-bit nor 16-bit: the
    // output would keep pixels nobody wrote.
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The conversion into the output's space of the last run; empty when
    // only the gamma changes. Shared read-only by the tasks.
    ColorManager::ColorTransformPtr transform;
    // The input is the run's alone: the tasks give its rows back as they
    // pack them, so that the float image and the output are not both whole
    // in memory.
    bool releaseInput = false;
};
