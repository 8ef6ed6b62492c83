/*
 * Hands the render's current input and this task's tile to the lens corrector.
 */
#include "LensCorrectionTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "LensCorrection.h"
#include "LensfunCorrector.h"
#include "RenderParameters.h"

#include <stdexcept>

void LensCorrectionTask::Run()
{
    // Having no correction is a normal no-op, whereas a correction that comes without a corrector,
    // source or tile throws.
    if (!lensCorrection)
        return;
    if (renderParameters->abortTester)
        renderParameters->abortTester->ThrowIfAbortRequested();
    const std::shared_ptr<LensfunCorrector>& corrector = lensCorrection->Corrector();
    const BFImageBuffer* source = renderParameters->currentInput.get();
    if (!corrector || !source || !tile)
        throw std::invalid_argument("LensCorrectionTask: no corrector, source or tile");
    corrector->Apply(*source, *tile);
}
