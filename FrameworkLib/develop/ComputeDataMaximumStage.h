#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RenderStage.h"
#include "TileRenderStageTask.h"

class EarlyRawRenderPipeline;

// "DataMax", the first stage of the early raw pipeline: measures the
// largest sample of the mosaic when the linearisation may use it, then
// builds the linearisation tables. Produces no image; the mosaic passes on.
class ComputeDataMaximumStage : public RenderStage
{
public:
    // The largest 16-bit sample of one strip of the mosaic.
    class ThisTask : public TileRenderStageTask
    {
    public:
        using TileRenderStageTask::TileRenderStageTask;
        void Run() override;

        uint16_t maximum = 0;
    };

    explicit ComputeDataMaximumStage(EarlyRawRenderPipeline* pipeline);

    // No tasks of its own: Process makes its strips.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The largest sample of channel 0 of a 16-bit buffer over area (clipped
    // to the buffer); 0 when nothing is left.
    static uint16_t maximumOver(const BFImageBuffer& buffer, const IntRect& area);
};
