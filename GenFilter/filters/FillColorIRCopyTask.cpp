/*
 * Fills the task's tile from the stage's pass source when the stage has both images, testing for
 * an abort before and after the copy.
 */
#include "FillColorIRCopyTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "LumivaneRenderStage.h"
#include "RenderParameters.h"

FillColorIRCopyTask::~FillColorIRCopyTask() = default;

void FillColorIRCopyTask::Run()
{
    LumivaneRenderStage const& film = filmStageOf(*this);
    renderParameters->abortTester->ThrowIfAbortRequested();
    if (film.infraredSource && film.passSource)
        tile->CopyFrom(tile->area, *film.passSource);
    renderParameters->abortTester->ThrowIfAbortRequested();
}
