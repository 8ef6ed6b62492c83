#pragma once

#include "EasyTransfer.h"
#include "Resize.cl"

// The windows of one axis of a resize tile: each output position's first
// input tap and its tap weights, which the separable passes read.
class LanczosResizeGPU_Taps : public EasyTransfer<ResizeStruct>
{
public:
    LanczosResizeGPU_Taps()
        : EasyTransfer<ResizeStruct>(QStringLiteral(":kernels/Resize.cl"), QStringLiteral("Resize_taps"), 3, 1, 1)
    {
    }
};
