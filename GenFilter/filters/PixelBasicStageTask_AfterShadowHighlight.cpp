#include "PixelBasicStageTask_AfterShadowHighlight.h"

#include "BasicPanelKernels.h"
#include "RunBasicPanelKernel.h"

void PixelBasicStageTask_AfterShadowHighlight::Run()
{
    RunBasicPanelKernel(*this, ApplyAfterShadowHighlightRaw, ApplyAfterShadowHighlight);
}
