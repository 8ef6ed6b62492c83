/*
 * Hands the strip and the two kernels that precede tone scaling to RunBasicPanelKernel.
 */
#include "PixelBasicStageTask_BeforeShadowHighlight.h"

#include "BasicPanelKernels.h"
#include "RunBasicPanelKernel.h"

void PixelBasicStageTask_BeforeShadowHighlight::Run()
{
    RunBasicPanelKernel(*this, ApplyBeforeShadowHighlightRaw, ApplyBeforeShadowHighlight);
}
