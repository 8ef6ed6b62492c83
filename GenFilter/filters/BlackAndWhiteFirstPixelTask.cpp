/*
 * Makes the gray version of one strip and applies the optional early looks to it, each behind its
 * own test on the parameters. Run works straight on the strip's part of the stage's gray image, so
 * the result stays there for BlackAndWhiteLastPixelTask to pick up.
 */
#include "BlackAndWhiteFirstPixelTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "FilmLutStep.h"
#include "FilmSimulatorBlackAndWhite.h"
#include "FilmSimulatorColourFilter.h"
#include "FilmSimulatorVignette.h"
#include "FilmToneFunctions.h"
#include "LumivaneRenderStage.h"
#include "ProgressRange.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

BlackAndWhiteFirstPixelTask::~BlackAndWhiteFirstPixelTask() = default;

void BlackAndWhiteFirstPixelTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    MediaParams const& params = *parameters.params;
    parameters.abortTester->ThrowIfAbortRequested();
    BFImageBuffer gray(*film.grayImage, tile->area);
    BFImageBuffer const* colours = film.passSource.get();
    if (FilmSimulatorUtils::isColourFilterActive(params))
    {
        // The strip's output buffer holds the filtered colours for now, so the stage input stays
        // unchanged; the pointer then moves so that the conversion reads the filtered version.
        FilmSimulatorUtils::applyColourFilter(parameters, film.sRGBToWorking,
                                              std::make_shared<ProgressRange>(progressSink, 0.0, 0.075), *colours,
                                              *tile);
        colours = tile.get();
    }
    FilmSimulatorUtils::convertToBlackAndWhite(parameters, std::make_shared<ProgressRange>(progressSink, 0.075, 0.1),
                                               film.workingToSRGB, film.graySRGBToWorking, *colours, gray);
    if (LumivaneRenderStage::IsFilmVignetteActive(params))
        FilmSimulatorUtils::applyVignette(parameters, std::make_shared<ProgressRange>(progressSink, 0.1, 0.2), gray,
                                          gray);
    if (LumivaneRenderStage::IsToneCurveActive(params) && film.toneTable)
    {
        ProgressRange range(progressSink, 0.2, 0.25);
        applyToneTable(*film.toneTable, gray, range);
        parameters.abortTester->ThrowIfAbortRequested();
    }
    if (LumivaneRenderStage::IsLutActive(params))
        applyFilmLut(params, gray, false);
    // This pass ends at 0.3; BlackAndWhiteLastPixelTask reports from 0.5 on.
    if (progressSink)
        progressSink->UpdateProgress(0.3);
}
