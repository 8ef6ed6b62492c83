#pragma once

#include "ColorManager.h"
#include "GlobalStatistics.h"
#include "RenderStage.h"
#include "StatisticsStrip.h"

class LumivaneRenderPipeline;

// The one stage of the statistics pipeline: converts the block to float
// ProPhoto RGB, applies the layer's white balance in statistics mode and
// fills the pipeline's global statistics, or takes them from the cache.
class ComputeBasicStatisticsStage : public RenderStage
{
public:
    explicit ComputeBasicStatisticsStage(LumivaneRenderPipeline* pipeline);

    static const QString& cacheEntryName();  // "BasicStatistics"

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The whole block input, whatever is asked.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    double RelativeCost(const RenderParameters& parameters) override;
    // With the basic panel, sharpening and noise reduction all switched off
    // no statistics are needed: the pipeline gets neutral ones and the edit
    // still renders.
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    LumivaneRenderPipeline* owner() const;

    // The conversion of the last run; shared read-only by its tasks.
    ColorManager::ColorTransformPtr toProPhoto;

private:
    // Keeps successful statistics in the cache.
    void storeAndFinish(const BFResult& result, RenderParameters& parameters, ActiveItemRenderCacheInterface& cache);
};

// The statistics of the current output (or, when there is none, the current
// input) of a run, one record per horizontal strip, merged into the first
// record. Called by the white-balance stage in statistics mode. With sampled
// strips the image holds only the sampled pixels: every pixel of each of
// those strips is read, one record per strip.
BFResult computeBasicStatistics(RenderStage& stage, RenderParameters& parameters,
                                QVector<GlobalStatistics>& statistics, std::shared_ptr<ProgressUpdateSink> progress,
                                ActiveItemRenderCacheInterface& cache,
                                const std::vector<StatisticsStrip>* sampled = nullptr);

// Every step-th pixel and row is sampled: 10 for large sources, fewer for
// small ones, at least 1.
int statisticsSamplingStep(int width, int height);

// The horizontal strips the statistics take of an image of that height: one
// a task, but none lower than the smallest block the noise and gradient
// measures take, so that they measure a small picture on a machine of many
// cores too (at least one strip).
int statisticsStripCount(int taskCount, int height);
