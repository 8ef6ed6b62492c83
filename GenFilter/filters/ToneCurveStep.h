#pragma once

#include <memory>

class ActiveItemRenderCacheInterface;
class AutoAnalysis;
class GPDevice;
class GPImage;
class ProgressUpdateSink;
class RenderParameters;
using GPImagePtr = std::shared_ptr<GPImage>;

// The whole-image tone-scale step of the basic panel (engine 3 and later):
// applies the highlights, shadows, whites and blacks sliders ("20hi", "20sh",
// "20wh", "20bl") and dynamic contrast as a local tone mapping, through the
// automatic analysis. It runs between the two pixel passes, when no strip task
// runs, and tone-maps the run's current input in place.
class ToneCurveStep
{
public:
    // Takes ownership of the analysis (allocated by the caller on the heap).
    explicit ToneCurveStep(AutoAnalysis* analysis);
    virtual ~ToneCurveStep();

    ToneCurveStep(ToneCurveStep const&) = delete;
    ToneCurveStep& operator=(ToneCurveStep const&) = delete;

    // False for an empty input; true without touching the image when the step
    // is not needed; otherwise the tone mapping's own result. The sink and the
    // cache are not used; the CPU passes an empty device and device image.
    virtual bool Run(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache, std::shared_ptr<GPDevice> device, GPImagePtr deviceImage);

    // Not for auto-analysis requests (kind 12); otherwise whether "BScn" is on
    // and the tone-scale gains are not neutral.
    static bool IsNeeded(RenderParameters const& parameters);
    // The border the step needs around the full-image rectangle; 0 when no
    // adjustment of the analysis is active.
    static int RequiredMargin(RenderParameters const& parameters, bool flag);

private:
    std::unique_ptr<AutoAnalysis> analysis;
};
