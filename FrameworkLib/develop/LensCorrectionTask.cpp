#include "LensCorrectionTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "LensCorrection.h"
#include "LensfunCorrector.h"
#include "RenderParameters.h"

#include <stdexcept>

void LensCorrectionTask::Run()
{
    if (!lensCorrection)
        return;
    if (renderParameters->abortTester)
        renderParameters->abortTester->ThrowIfAbortRequested();
    const BFImageBuffer* source = renderParameters->currentInput.get();
    if (!source || !tile)
        throw std::invalid_argument("LensCorrectionTask: no source or tile");
    if (const std::shared_ptr<LensfunCorrector>& corrector = lensCorrection->Corrector()) {
        corrector->Apply(*source, *tile);
        return;
    }
    // A built-in correction prepares its geometry and table while it warps,
    // so every tile works on its own copy. The whole image is the input.
    LensCorrection own(*lensCorrection);
    IntRect needed;
    own.RequiredInputArea(source->area, tile->area, needed);
    own.Apply(*source, *tile, source->area);
}
