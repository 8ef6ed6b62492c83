/*
 * Fills one square of the stage's output from the gray image, through the focus effects when they
 * are active and by a plain copy otherwise.
 */
#include "BlackAndWhiteSpatialTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "FilmSimulatorFocus.h"
#include "LumivaneRenderStage.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

BlackAndWhiteSpatialTask::~BlackAndWhiteSpatialTask() = default;

void BlackAndWhiteSpatialTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    RenderParameters& parameters = *renderParameters;
    // Asked once, before anything is written, so a render aborted by then leaves the square
    // untouched.
    parameters.abortTester->ThrowIfAbortRequested();
    // The tile is a square of the second gray image; the first is only read.
    if (FilmSimulatorUtils::isFocusActive(*parameters.params))
        FilmSimulatorUtils::applyFocus(parameters, std::make_shared<ProgressRange>(progressSink, 0.3, 0.5),
                                       *film.grayImage, *tile, false);
    else
        tile->CopyFrom(tile->area, *film.grayImage);
}
