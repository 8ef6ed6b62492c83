#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "AmplonSettings.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "RenderStage.h"
#include "WholeImageAnalysisRenderStageTask.h"

namespace amplon {

template <typename T>
class AmplonRenderPipeline;

// The first stage of every block: once per render it finds the focus point
// (for a scripted crop) or the JPEG block grid (for the repair). It asks for
// the whole source only until the analysis is done; later blocks read
// nothing for it.
template <typename T>
class WholeImageAnalysisRenderStage : public RenderStage<T>
{
public:
    explicit WholeImageAnalysisRenderStage(AmplonRenderPipeline<T>* owner) : RenderStage<T>(owner), amplon(owner) {}

    // The focus analysis: final renders of a scripted run with "Crop Mode" 0.
    static bool AnalysisEnabled(int mode, FilterParameters const& parameters)
    {
        return mode == 0 && parameterAsBool(parameters, keys::Scripted) && AmplonSettings::CropMode() == 0;
    }
    static bool JpegAnalysisWanted(int mode, FilterParameters const& parameters)
    {
        return (mode == 0 || mode == 2) && parameterAsAmount(parameters, keys::JpegRepairAmount) >= 1;
    }

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(int, RenderContext<T>& context) override
    {
        return {std::make_shared<WholeImageAnalysisRenderStageTask<T>>(this, &context)};
    }

    void RequiredInputArea(IntRect const&, IntRect const&, RenderContext<T>& context, Vector2<int>& inputSize,
                           IntRect& inputArea) override
    {
        if (amplon->analysis.valid)
            return;
        FilterParameters const& parameters = *context.parameters;
        int W = context.wholeSourceArea.Width(), H = context.wholeSourceArea.Height();
        if (JpegAnalysisWanted(context.mode, parameters))
        {
            inputSize = Vector2<int>(W, H);
            inputArea = IntRect(0, 0, W, H);
        }
        else if (AnalysisEnabled(context.mode, parameters))
        {
            double const f = std::max(W, H) / 1024.0;
            if (f > 1.0)
            {
                IntRect const reduced = context.wholeSourceArea.ScaledWithRounding(1.0 / f);
                W = reduced.Width();
                H = reduced.Height();
            }
            inputSize = Vector2<int>(W, H);
            inputArea = IntRect(0, 0, W, H);
        }
    }

    // Its share of a block while it has work to do.
    double RelativeCost(RenderContext<T>& context) override
    {
        if (amplon->analysis.valid)
            return 0.0;
        FilterParameters const& parameters = *context.parameters;
        return JpegAnalysisWanted(context.mode, parameters) || AnalysisEnabled(context.mode, parameters) ? 0.1 : 0.0;
    }

    // It only measures its input.
    bool StartsFromInput() const override { return false; }

    AmplonRenderPipeline<T>* amplon;
};

} // namespace amplon
