/*
 * Scales the source into one output tile.
 */
#include "ResizeRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "RenderParameters.h"
#include "ScaleImageByDepth.h"

#include <stdexcept>

void ResizeRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    if (!P.inputImage || !tile)
        throw std::invalid_argument("ResizeRenderStageTask: no input");
    ScaleImageByDepth(*tile, *P.inputImage, P.sourceArea, P.inputArea, BFImageUtils::LanczosAdapt);
    // Asked again because the scaling call is not given the abort tester, so an abort raised
    // meanwhile surfaces only here.
    P.abortTester->ThrowIfAbortRequested();
}
