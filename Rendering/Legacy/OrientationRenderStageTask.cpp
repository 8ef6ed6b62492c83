#include "OrientationRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "CopyWithOrientation.h"
#include "RenderParameters.h"

#include <stdexcept>

void OrientationRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    if (!P.inputImage || !tile)
        throw std::invalid_argument("OrientationRenderStageTask: no input");
    // Other sample sizes would leave the tile unwritten: CopyWithOrientation
    // refuses them, and the run fails.
    CopyWithOrientation(*P.inputImage, P.inputArea, *tile);
    P.abortTester->ThrowIfAbortRequested();
}
