/*
 * Process either hands on an image without touching pixels or blends the layer over the base in
 * strips, each strip being one LayerBlenderTask that writes its tile of a new output image. The
 * tasks read the base, the mask and its area from the pipeline, so these must stay unchanged until
 * ProcessTasks returns. Only then is the mask released.
 */
#include "LayerBlenderStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlendThroughMask.h"
#include "LogToConsole.h"
#include "LumivaneRenderPipeline.h"
#include "FourCharCode.h"
#include "MakeStripTasks.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <algorithm>

class LayerBlenderStage::LayerBlenderTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    // An abort throws before the tile is written. The local shared pointers keep both images alive
    // for the length of the blend, and without either image the tile is left as it is.
    void Run() override
    {
        RenderParameters& P = *renderParameters;
        if (P.abortTester)
            P.abortTester->ThrowIfAbortRequested();
        LumivaneRenderPipeline const& owner = *static_cast<LayerBlenderStage*>(stage)->owner();
        std::shared_ptr<BFImageBuffer> const layerImage = P.currentInput;
        std::shared_ptr<BFImageBuffer> const base = owner.baseImage;
        if (!base || !layerImage || !tile)
            return;
        // Percent to a fraction: 40 becomes 0.4, and values beyond 0..100 are held at the ends.
        float const intensity = std::clamp(float(P.params->effectiveLayerIntensity()) * 0.01f, 0.0f, 1.0f);
        // The mask applies only where its area meets this strip; the flag passed with it says
        // whether the rest counts as covered.
        IntRect const R = owner.layerMaskArea.Intersection(tile->area);
        BlendThroughMask(*layerImage, *base, owner.layerMask.get(), R, owner.layerMaskOutsideCovered, 0, intensity,
                         *tile);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
    }
};

// The pipeline is kept as a plain pointer and must outlive the stage.
LayerBlenderStage::LayerBlenderStage(LumivaneRenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("LayerBlender")), m_owner(pipeline_)
{
    layer = layer_;
    cacheable = true;
    ParameterRegistry const& registry = ParameterRegistry::instance();
    for (int category : {fourCharCode("AllG"), fourCharCode("Brsh"), fourCharCode("Inty"), fourCharCode("LyGr")})
        parameterKeys << registry.parametersInCategory(category);
}

// Gives no tasks because Process makes its own strips.
std::vector<std::shared_ptr<RenderStageTask>> LayerBlenderStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

double LayerBlenderStage::RelativeCost(const RenderParameters&)
{
    return 0.5;
}

BFResult LayerBlenderStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                    ActiveItemRenderCacheInterface& cache)
{
    // The intensity is asked for without a layer number, here and in the tasks, so the layer is
    // set first.
    parameters.params->setCurrentLayer(layer);
    BFResult result(BFResult::kSuccess);
    std::shared_ptr<BFImageBuffer> const base = m_owner->baseImage;
    // An empty mask area makes the whole image either covered or uncovered. At intensity 100 that
    // needs no blending: covered gives a null output, uncovered gives the base. At intensity 60 a
    // covered layer must still be mixed, so the code goes on to the branches below.
    if (!base || (m_owner->layerMaskArea.IsEmpty() && parameters.params->effectiveLayerIntensity() > 99))
    {
        parameters.currentOutput = m_owner->layerMaskOutsideCovered || !base ? nullptr : base;
    }
    else if (!parameters.currentInput)
    {
        LogToConsole(QStringLiteral("LayerBlenderStage::Process: layer %1 has no image to blend").arg(layer));
        result = BFResult(BFResult::kFailure);
    }
    else
    {
        BFImageBuffer const& current = *parameters.currentInput;
        // The output takes the layer image's layout and sample size, but spans the stage's output
        // area.
        parameters.currentOutput =
            std::make_shared<BFImageBuffer>(current.organization, parameters.stageOutputArea, current.bytesPerSample);
        std::vector<std::shared_ptr<RenderStageTask>> tasks =
            MakeStripTasks<LayerBlenderTask>(parameters.taskCount, &parameters, parameters.currentOutput.get(), this);
        result = ProcessTasks(progress, cache, tasks);
        if (result.code == BFResult::kFailure)
            LogToConsole(QStringLiteral("LayerBlenderStage::Process: layer %1 could not be blended over its base")
                             .arg(layer));
    }
    // Reached after all three branches, a returned failure included. The mask stays only if this
    // is the layer whose mask is being shown.
    if (m_owner->maskShownLayer != layer)
        m_owner->layerMask.reset();
    return result;
}
