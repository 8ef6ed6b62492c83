/*
 * Runs the second-pass kernel over a strip, then the detail steps on the same tile, with areas and
 * settings taken from the render parameters.
 */
#include "PixelBasicStageTask_AfterShadowHighlight.h"

#include "BasicPanelKernels.h"
#include "BasicRenderBlock.h"
#include "ImageMediaItem.h"
#include "RenderParameters.h"
#include "RunBasicPanelKernel.h"
#include "SharpenAndBlur.h"
#include "TextureEqualizer.h"

#include <QDebug>
#include <QUuid>

void PixelBasicStageTask_AfterShadowHighlight::Run()
{
    RunBasicPanelKernel(*this, ApplyAfterShadowHighlightRaw, ApplyAfterShadowHighlight);
    // Comes after the kernel because these steps take the tile itself as their image.
    RunDetailSteps();
}

void PixelBasicStageTask_AfterShadowHighlight::RunDetailSteps()
{
    if (!tile)
        return;
    BasicRenderBlock block;
    block.inputImageArea = renderParameters->fullSourceArea;
    block.inputArea = renderParameters->sourceArea;
    block.outputImageArea = renderParameters->stageOutputArea;
    block.processingArea = tile->area;
    block.image = tile;
    block.parameters = renderParameters->params;
    ImageMediaItem const item(QUuid(), 0, 1, QSize());
    TextureEqualizer texture;
    texture.texture_mode = 1;
    texture.debugDumps = false;
    texture.set_render_areas(item, block);
    for (int pass = 0; pass < 2; ++pass)
    {
        // A new object for each pass carries no member state over; a failed pass is only logged
        // and the strip goes on.
        SharpenAndBlur sharpen;
        if (!sharpen.run_for_block(item, block, false))
            qWarning().noquote() << "Basic panel: the sharpening step failed on a strip";
    }
}
