#pragma once

#include <memory>

#include "ImageFocusPoint.h"
#include "JpegBlockGridAnalysis.h"
#include "ProgressRange.h"
#include "SingleChannelImage.h"
#include "TileRenderStageTask.h"
#include "GreyPlaneFromImage.h"

namespace amplon {

template <typename T>
class WholeImageAnalysisRenderStage;

// The analysis of one render, on the whole source its stage asked for: the
// JPEG grid when the repair is on (the focus stays centred then), else the
// focus point when the scripted crop wants it. Writes only the pipeline's
// analysis result, and only while it is not valid.
template <typename T>
class WholeImageAnalysisRenderStageTask : public TileRenderStageTask<T>
{
public:
    WholeImageAnalysisRenderStageTask(WholeImageAnalysisRenderStage<T>* owner, RenderContext<T>* context)
        : TileRenderStageTask<T>(owner, context), analysisStage(owner)
    {
    }

    void Run() override
    {
        RenderContext<T>& context = *this->context;
        AbortTester& abort = *context.abortTester;
        abort.ThrowIfAbortRequested();
        auto& result = analysisStage->amplon->analysis;
        FilterParameters const& parameters = *context.parameters;
        using Stage = WholeImageAnalysisRenderStage<T>;
        bool const jpeg = Stage::JpegAnalysisWanted(context.mode, parameters);
        if (result.valid || (!jpeg && !Stage::AnalysisEnabled(context.mode, parameters)))
            return;
        if (!context.input)
            throw RenderException();
        Image<T> const& input = *context.input;
        if (!jpeg)
        {
            result.focusPoint = Vector2<double>(0.5, 0.5);
            result.focusPoint = ImageFocusPoint(input);
            result.valid = true;
            return;
        }
        SingleChannelImage<T> grey(input.area);
        GreyPlaneFromImage(input, grey, abort);
        ProgressRange range(this->progressSink, 0.0, 1.0);
        JpegBlockGridAnalysis<T> grid(&input, &grey, &abort);
        std::pair<int, int> const phase = grid.Run(&range);
        result.blockGridOffset[0] = phase.first;
        result.blockGridOffset[1] = phase.second;
        result.gridOrigin = input.area.UpperLeft();
        result.blockiness = grid.Strength();
        result.focusPoint = Vector2<double>(0.5, 0.5);
        result.valid = true;
    }

    WholeImageAnalysisRenderStage<T>* analysisStage;
};

} // namespace amplon
