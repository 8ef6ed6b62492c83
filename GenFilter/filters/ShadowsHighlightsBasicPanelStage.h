#pragma once

#include "RenderStage.h"

class MediaParams;

// The shadows and highlights of process engine 2, rendered by the
// shadow and highlight pipeline generated ahead of time. The stage works on
// linear ProPhoto input when "BScn" is on, the layer's engine is 2 and the
// edit lifts shadows ("DPsb" > 0), lowers highlights ("DPhb" < 0) or sets a
// detail ("DPsd", "DPhd"); otherwise it leaves the output empty (the input
// passes on unchanged).
class ShadowsHighlightsBasicPanelStage : public RenderStage
{
public:
    ShadowsHighlightsBasicPanelStage(RenderPipeline* pipeline, int layer);

    // The pipeline's pyramid reaches this far around an output pixel.
    static constexpr int kMargin = 160;

    // While the stage is active, the output area grown by kMargin: a block
    // then renders the same pixels as the whole image does.
    void RequiredInputArea(IntRect const& outputArea, IntRect const& requestedArea, RenderParameters const& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    // Tasks are made in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // A failure of the pipeline fails the stage (out of memory -108, any
    // other -1) and leaves no output image, so that no unwritten buffer
    // travels on as a result.
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // Whether the current layer of the run's edit asks for the stage.
    static bool IsActive(RenderParameters const& parameters);
    // Whether the given layer of the edit asks for it.
    static bool IsActive(MediaParams const& params, int layer);
};
