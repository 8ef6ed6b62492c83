#include "LensCorrectionStage.h"

#include "BFImageBuffer.h"
#include "LensCorrection.h"
#include "LensCorrectionTask.h"
#include "LensfunCorrector.h"
#include "MakeTileTasks.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "StageImagePool.h"

LensCorrectionStage::LensCorrectionStage(RenderPipeline* owner, std::shared_ptr<LensCorrection> correction)
    : RenderStage(owner, QStringLiteral("LensCorrection")), lensCorrection(std::move(correction))
{
}

std::vector<std::shared_ptr<RenderStageTask>> LensCorrectionStage::DivideIntoTasks(int taskCount,
                                                                                   RenderParameters* parameters)
{
    const BFImageBuffer* input = parameters->currentInput.get();
    if (!input)
        return {};
    if (lensCorrection && lensCorrection->Corrector()) {
        static const MediaParams noEdit;
        lensCorrection->Corrector()->SetUp(parameters->params ? *parameters->params : noEdit, input->area);
    }
    if (!parameters->currentOutput)
        parameters->currentOutput = StageImagePool::MakeImage(*parameters, input->organization,
                                                              parameters->stageOutputArea, input->bytesPerSample);
    // The profile's corrector: four tiles a thread, so a thread descheduled
    // on a busy machine leaves its tiles to the others instead of holding up
    // the stage's end. The built-in correction prepares its table per tile.
    const bool shared = lensCorrection && lensCorrection->Corrector();
    auto tasks = MakeTileTasks<LensCorrectionTask>(shared ? taskCount * 4 : taskCount, parameters,
                                                   parameters->currentOutput.get(), this);
    for (auto& task : tasks)
        static_cast<LensCorrectionTask&>(*task).lensCorrection = lensCorrection;
    return tasks;
}

void LensCorrectionStage::RequiredInputArea(const IntRect& outputArea, const IntRect&,
                                            const RenderParameters& parameters, Vector2<int>& inputImageSize,
                                            IntRect& inputArea)
{
    inputArea = parameters.outputArea.IsEmpty() ? outputArea : parameters.outputArea;
    inputImageSize = Vector2<int>(inputArea.Width(), inputArea.Height());
}
