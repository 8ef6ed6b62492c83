/*
 * Finishes a tile in a fixed order: overlays with the flag false, then grain, then overlays with
 * the flag true, so the grain covers the first group but not the second. A tile separate from the
 * source is filled by whichever step comes first: the texture copy, the grain pass or the plain
 * copy.
 */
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
    bool inPlace = FilmSimulatorUtils::containsMemoryOf(source, out);
    // The texture layers go onto the tile itself: the source first when the
    // tile is a separate image.
    if (LumivaneRenderStage::IsTextureActive(params, film.textureComposition) && !inPlace)
    {
        out.CopyFrom(out.area, source);
        inPlace = true;
    }
    film.compositeOverlays(false, parameters, progressSink.get(), 0.8, 0.9, out);
    if (LumivaneRenderStage::IsGrainActive(parameters))
    {
        ProgressRange range(progressSink, 0.9, 0.95);
        // Grain can read a separate source directly, but once textures are on the tile it must
        // read the tile, or they would be lost.
        applyColorGrain(parameters, film.grainSeed(params), &range, inPlace ? out : source, out);
    }
    else if (!inPlace)
    {
        out.CopyFrom(out.area, source);
    }
    film.compositeOverlays(true, parameters, progressSink.get(), 0.95, 1.0, out);
    parameters.abortTester->ThrowIfAbortRequested();
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
