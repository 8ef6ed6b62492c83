/*
 * Runs the engine 2 shadow and highlight task over the output area, or leaves the output null when
 * the layer does not ask for it. IsActive makes that decision for both RequiredInputArea and
 * Process, so the enlarged input and the rendering go together. Process also requires linear
 * ProPhoto input, then allocates the output, runs a single task into it and drops it again on
 * failure.
 */
#include "ShadowsHighlightsBasicPanelStage.h"
#include "ColorManager.h"

#include "BFImageBuffer.h"
#include "EditValue.h"
#include "MakeStripTasks.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PixelShadowsHighlightsBasicStageTask.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

namespace {

// Collects the edit keys the stage depends on: three registry categories and the single keys
// between them. The keys IsActive reads are among the single ones; a new setting read there
// belongs here too.
QList<int> StageKeys()
{
    ParameterRegistry const& registry = ParameterRegistry::instance();
    QList<int> keys = registry.parametersInCategory(fourCharCode("AllG"));
    for (int key : {fourCharCode("FiMO"), fourCharCode("BScn"), fourCharCode("DPbv"), fourCharCode("DPve"),
                    fourCharCode("DPsb"), fourCharCode("DPsd"), fourCharCode("DPhb"), fourCharCode("DPhd"),
                    fourCharCode("CFch"), fourCharCode("CFcs"), fourCharCode("20hi"), fourCharCode("20sh"),
                    fourCharCode("20wh"), fourCharCode("20bl"), fourCharCode("DynC")})
        keys.append(key);
    keys.append(registry.parametersInCategory(fourCharCode("Shrp")));
    keys.append(registry.parametersInCategory(fourCharCode("NsRd")));
    return keys;
}


}  // namespace

ShadowsHighlightsBasicPanelStage::ShadowsHighlightsBasicPanelStage(RenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("ShadowsHighlightsBasicPanel"))
{
    layer = layer_;
    parameterKeys = StageKeys();
    cacheable = true;
}

void ShadowsHighlightsBasicPanelStage::RequiredInputArea(IntRect const& outputArea, IntRect const&,
                                                         RenderParameters const& parameters, Vector2<int>&,
                                                         IntRect& inputArea)
{
    // Missing params count as inactive. While active, an output 100 pixels wide asks for 100 + 2 *
    // 160 = 420 pixels of input; the result is not clipped to the image here.
    bool const active = parameters.params && IsActive(*parameters.params, layer);
    inputArea = active ? outputArea.Expanded(kMargin) : outputArea;
}

std::vector<std::shared_ptr<RenderStageTask>> ShadowsHighlightsBasicPanelStage::DivideIntoTasks(int,
                                                                                                RenderParameters*)
{
    return {};
}

bool ShadowsHighlightsBasicPanelStage::IsActive(RenderParameters const& parameters)
{
    // Uses the edit's current layer, so Process has to call setCurrentLayer before asking. params
    // must not be null.
    return IsActive(*parameters.params, parameters.params->currentLayerIndex());
}

bool ShadowsHighlightsBasicPanelStage::IsActive(MediaParams const& params, int layer)
{
    auto readInt = [&](char const(&key)[5]) { return EditValue::toInt(params.value(fourCharCode(key), layer)); };
    if (!EditValue::toBool(params.value(fourCharCode("BScn"), layer)) || params.processEngineVersion(layer) != 2)
        return false;
    // The two strengths count in one direction only, the two details in both: "DPhb" at +20 with
    // the rest at 0 is inactive, while "DPsd" at -5 alone is active.
    return readInt("DPhb") < 0 || readInt("DPhd") != 0 || readInt("DPsb") > 0 || readInt("DPsd") != 0;
}

BFResult ShadowsHighlightsBasicPanelStage::Process(RenderParameters& parameters,
                                                   std::shared_ptr<ProgressUpdateSink> progress,
                                                   ActiveItemRenderCacheInterface& cache)
{
    parameters.params->setCurrentLayer(layer);
    BFImageBuffer const* input = parameters.currentInput.get();
    // A null output tells that the input stands unchanged, so a skipped stage still returns
    // success.
    if (!input || input->organization.colorSpace != ColorManager::kLinearProPhotoRGB || !IsActive(parameters))
    {
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }

    PixelOrganization org = input->organization;
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    // This local pointer keeps the buffer alive while the tasks hold its raw address, even after
    // currentOutput is reset in the handler below.
    auto output = std::make_shared<BFImageBuffer>(org, parameters.stageOutputArea, 4);
    parameters.currentOutput = output;

    auto range = std::make_shared<ProgressRange>(progress, 0.0, 1.0);
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<PixelShadowsHighlightsBasicStageTask>(1, &parameters, output.get(), this, false);
    BFResult result;
    try
    {
        result = RenderStage::ProcessTasks(range, cache, tasks);
    }
    catch (...)
    {
        // Dropped before rethrowing, since the buffer may be only partly written.
        parameters.currentOutput.reset();
        throw;
    }
    if (result.code != BFResult::kSuccess)
        parameters.currentOutput.reset();
    else
        parameters.currentOutput->organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    return result;
}
