#pragma once

#include "IntRect.h"
#include "RenderParameters.h"
#include "Vector2.h"

// The input area of every histogram stage: the run's whole area, whatever the
// next stage asks for. The run clips each stage's area to (0, 0) .. the input
// size, so the size is made to reach the area's far edges.
inline void HistogramStageArea(const RenderParameters& parameters, Vector2<int>& inputImageSize, IntRect& inputArea)
{
    inputArea = parameters.inputArea;
    inputImageSize.x = inputImageSize.x > inputArea.right ? inputImageSize.x : inputArea.right;
    inputImageSize.y = inputImageSize.y > inputArea.bottom ? inputImageSize.y : inputArea.bottom;
}
