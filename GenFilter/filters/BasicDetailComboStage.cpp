/*
 * Runs the temperature and tint stage and then the basic panel, passing the image between them
 * through the shared RenderParameters. Each reports into its own half of the progress range, and a
 * failure of the first ends the run with its result. Process does the work itself, so there are no
 * tasks to divide.
 */
#include "BasicDetailComboStage.h"

#include "BasicPanelStage.h"
#include "LumivaneRenderPipeline.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "TempTintDetailStage.h"

BasicDetailComboStage::BasicDetailComboStage(LumivaneRenderPipeline* pipeline_)
    : RenderStage(pipeline_, QStringLiteral("BasicDetailCombo")), m_owner(pipeline_)
{
    cacheable = true;
}

std::vector<std::shared_ptr<RenderStageTask>> BasicDetailComboStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

BFResult BasicDetailComboStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                        ActiveItemRenderCacheInterface& cache)
{
    auto first = std::make_shared<ProgressRange>(progress, 0.0, 0.5);
    auto second = std::make_shared<ProgressRange>(progress, 0.5, 1.0);

    parameters.currentOutput.reset();
    TempTintDetailStage tempTint(m_owner, 0, false);
    BFResult const r = tempTint.Process(parameters, first, cache);
    if (r.code != BFResult::kSuccess)
        return r;
    if (parameters.currentOutput)
        parameters.currentInput = parameters.currentOutput;
    // Cleared so that an image found here after the basic panel is the panel's own, which the
    // fallback below relies on.
    parameters.currentOutput.reset();

    BasicPanelStage basic(m_owner, 0);
    BFResult const result = basic.Process(parameters, second, cache);
    // A basic panel that hands its input on leaves the white-balanced image.
    if (result.code == BFResult::kSuccess && !parameters.currentOutput)
        parameters.currentOutput = parameters.currentInput;
    return result;
}
