/*
 * Decides whether the tone-scale step has work to do and how much border it needs, and runs it on
 * the current input. The static queries load the sliders into a temporary AutoAnalysis; Run asks
 * IsNeeded and then loads them again into the analysis it owns.
 */
#include "ToneCurveStep.h"

#include "AutoAnalysis.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "RenderParameters.h"

namespace {
constexpr int kAutoAnalyzeRequest = 12;
constexpr int kEnableBasic = fourCharCode("BScn");
}  // namespace

ToneCurveStep::ToneCurveStep(AutoAnalysis* analysis_) : analysis(analysis_) {}

// Defined here because unique_ptr needs the complete AutoAnalysis type to delete it.
ToneCurveStep::~ToneCurveStep() = default;

bool ToneCurveStep::IsNeeded(RenderParameters const& parameters)
{
    if (parameters.kind == kAutoAnalyzeRequest || !parameters.params)
        return false;
    auto probe = std::make_unique<AutoAnalysis>();
    probe->load_Sliders(*parameters.params);
    bool const active = probe->update_ToneFactors();
    return active && EditValue::readBool(*parameters.params, kEnableBasic);
}

int ToneCurveStep::RequiredMargin(RenderParameters const& parameters, bool flag)
{
    if (!parameters.params)
        return 0;
    auto probe = std::make_unique<AutoAnalysis>();
    probe->load_Sliders(*parameters.params);
    // The "BScn" switch and the request kind are not consulted, so the margin can be non-zero
    // while IsNeeded is false.
    if (!probe->has_Adjustments())
        return 0;
    return probe->calc_ToneMargin(parameters.fullSourceArea, flag, float(parameters.inverseScale));
}

bool ToneCurveStep::Run(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink>,
                        ActiveItemRenderCacheInterface&, std::shared_ptr<GPDevice> device, GPImagePtr deviceImage)
{
    std::shared_ptr<BFImageBuffer> const image = parameters.currentInput;
    if (!image)
        return false;
    // A true answer also means that params is not null, which the dereference below relies on.
    if (!IsNeeded(parameters))
        return true;
    if (!analysis)
        return false;
    analysis->load_Sliders(*parameters.params);
    return analysis->render_ToneStep(image, parameters.fullSourceArea, device, deviceImage, parameters.kind < 3,
                                     float(parameters.inverseScale));
}
