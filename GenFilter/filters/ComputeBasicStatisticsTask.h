#pragma once

#include "GlobalStatistics.h"
#include "IntRect.h"
#include "TileRenderStageTask.h"

#include <memory>

// Computes the statistics of one strip into its own record.
class ComputeBasicStatisticsTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    QVector<GlobalStatistics>* statistics = nullptr;  // not owned; one record per strip
    // Set when the tile holds only the samples of this source strip: every
    // pixel of the tile is read, and the record stands for the source strip.
    IntRect sampledFrom;
    // With samples: the source strip's top-left block at full resolution,
    // which the noise and gradient measures read; none when it is too small.
    std::shared_ptr<BFImageBuffer> block;
};
