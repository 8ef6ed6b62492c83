/*
 * Renders one destination tile by resampling the source with BFImageUtils::LanczosAdapt. If the
 * edit has an active crop, cropping and rotation happen within that one resampling; otherwise the
 * tile is only scaled. Abort requests are tested here before and after the resampling.
 */
#include "CropRotateResizeRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BFImageUtilsCropRotate.h"
#include "CropRotateFromEdit.h"
#include "RenderParameters.h"
#include "ScaleImageByDepth.h"

#include <stdexcept>

void CropRotateResizeRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    // Must come before the branch, because both resampling calls dereference the tile and the
    // input image.
    if (!P.inputImage || !tile)
        throw std::invalid_argument("CropRotateResizeRenderStageTask: no input");
    CropRotateValue crop;
    if (CropRotateFromEdit(*P.params, crop))
    {
        // The untyped entry does nothing for other sample sizes: refuse them.
        int const bytes = tile->bytesPerSample;
        if ((bytes != 1 && bytes != 2 && bytes != 4) || bytes != P.inputImage->bytesPerSample)
            throw std::invalid_argument("CropRotateResizeRenderStageTask: unsupported sample size");
        BFImageUtils::ScaleCropAndRotateImage(*tile, *P.inputImage, P.sourceArea, P.inputArea,
                                              BFImageUtils::LanczosAdapt, crop.parameters(), P.fullSourceArea);
    }
    else
    {
        ScaleImageByDepth(*tile, *P.inputImage, P.sourceArea, P.inputArea, BFImageUtils::LanczosAdapt);
    }
    P.abortTester->ThrowIfAbortRequested();
}
