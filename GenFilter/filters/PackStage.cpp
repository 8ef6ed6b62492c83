#include "PackStage.h"

#include "BFImageBuffer.h"
#include "PackStageTask.h"
#include "RenderParameters.h"
#include "StageTaskFactories.h"

PackStage::PackStage(RenderPipeline* pipeline) : RenderStage(pipeline, QStringLiteral("Pack"))
{
    layer = kLayer;
    cacheable = false;
}

std::vector<std::shared_ptr<RenderStageTask>> PackStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    if (!parameters || !parameters->currentOutput)
        return {};
    return DivideIntoStripTasks<PackStageTask>(taskCount, parameters, parameters->currentOutput.get(), this);
}

double PackStage::RelativeCost(const RenderParameters&)
{
    return 0.2;
}

BFResult PackStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                            ActiveItemRenderCacheInterface& cache)
{
    BFImageBuffer const* output = parameters.currentOutput.get();
    if (!output || output->area.IsEmpty())
        return BFResult::kSuccess;
    BFImageBuffer const* input = parameters.currentInput.get();
    if (!input || input->bytesPerSample != 4 || !output->area.EnclosedBy(input->area) ||
        (output->bytesPerSample != 1 && output->bytesPerSample != 2))
        return BFResult::kFailure;
    return RenderStage::Process(parameters, std::move(progress), cache);
}
