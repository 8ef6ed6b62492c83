/*
 * Runs a chain of optional per-pixel effects over one tile, using tables and colour transforms
 * held by the film stage. The first active effect reads the stage's pass source and writes the
 * tile, and later ones rework the tile, so their order affects the result. The written flag
 * carries that switch from one step to the next.
 */
#include "ColorFilmFirstPixelTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorFilmStage.h"
#include "ColorFilmStrips.h"
#include "ColorSplitToning.h"
#include "ColorToneTable.h"
#include "FilmLutStep.h"
#include "FilmSimulatorColourFilter.h"
#include "FilmSimulatorVignette.h"
#include "LumivaneRenderStage.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

ColorFilmFirstPixelTask::~ColorFilmFirstPixelTask() = default;

void ColorFilmFirstPixelTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    MediaParams const& params = *parameters.params;
    parameters.abortTester->ThrowIfAbortRequested();
    BFImageBuffer const source(*film.passSource);
    BFImageBuffer& out = *tile;
    // The first effect that runs reads the source; every later one works on
    // the tile in place.
    bool written = false;
    // The choice is made at each call, so written must be set only after an effect has filled the
    // tile. Setting it earlier would make the first effect read a tile that has no pixels from the
    // source yet.
    auto input = [&]() -> BFImageBuffer const& { return written ? out : source; };
    auto slot = [this](double from, double to) { return std::make_shared<ProgressRange>(progressSink, from, to); };

    if (LumivaneRenderStage::IsFilmVignetteActive(params))
    {
        FilmSimulatorUtils::applyVignette(parameters, slot(0.0, 0.1), input(), out);
        written = true;
    }
    if (ColorFilmStage::stripsActive(params))
    {
        applyColorFilmStrips(parameters, film.workingToSRGB, film.sRGBToWorking, slot(0.1, 0.2).get(), input(), out);
        written = true;
    }
    // An active tone curve is still skipped when the stage holds no table, because the call
    // dereferences it.
    if (LumivaneRenderStage::IsToneCurveActive(params) && film.toneTable)
    {
        applyColorToneTable(*film.toneTable, input(), out, slot(0.2, 0.3).get());
        written = true;
    }
    parameters.abortTester->ThrowIfAbortRequested();
    if (FilmSimulatorUtils::isColourFilterActive(params))
    {
        FilmSimulatorUtils::applyColourFilter(parameters, film.sRGBToWorking, slot(0.3, 0.4), input(), out);
        written = true;
    }
    if (LumivaneRenderStage::IsSplitToningActive(params))
    {
        applyColorSplitToning(parameters, slot(0.4, 0.5).get(), input(), out, film.graySRGBToWorking,
                              film.sRGBToWorking);
        written = true;
    }
    // The LUT step takes only the tile, so the source pixels must be there before it runs, even
    // when no earlier effect was active.
    if (!written)
        out.CopyFrom(out.area, source);
    if (LumivaneRenderStage::IsLutActive(params))
        applyFilmLut(params, out, true);
    if (progressSink)
        progressSink->UpdateProgress(0.6);
}
