#include "ColorFilmLastPixelTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorFilmGrain.h"
#include "FilmSimulatorPixelRows.h"
#include "LumivaneRenderStage.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

ColorFilmLastPixelTask::~ColorFilmLastPixelTask() = default;

void ColorFilmLastPixelTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    MediaParams const& params = *parameters.params;
    BFImageBuffer const source(*film.passSource);
    BFImageBuffer& out = *tile;
    bool const inPlace = FilmSimulatorUtils::containsMemoryOf(source, out);
    if (LumivaneRenderStage::IsGrainActive(parameters))
    {
        ProgressRange range(progressSink, 0.9, 0.95);
        applyColorGrain(parameters, film.grainSeed(params), &range, inPlace ? out : source, out);
    }
    else if (!inPlace)
    {
        out.CopyFrom(out.area, source);
    }
    parameters.abortTester->ThrowIfAbortRequested();
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
