/*
 * Hands the strip and both single-pass kernels to RunBasicPanelKernel.
 */
#include "PixelBasicStageTask.h"

#include "BasicPanelKernels.h"
#include "RunBasicPanelKernel.h"

void PixelBasicStageTask::Run()
{
    RunBasicPanelKernel(*this, ApplyBasicPanelRaw, ApplyBasicPanel);
}
