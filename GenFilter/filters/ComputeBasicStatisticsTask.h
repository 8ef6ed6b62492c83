#pragma once

#include "GlobalStatistics.h"
#include "TileRenderStageTask.h"

// Computes the statistics of one strip into its own record.
class ComputeBasicStatisticsTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    QVector<GlobalStatistics>* statistics = nullptr;  // not owned; one record per strip
};
