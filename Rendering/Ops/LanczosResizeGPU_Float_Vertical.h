#pragma once

#include "LanczosResizeGPU_Base.h"

// The vertical Lanczos pass over 4-byte samples.
class LanczosResizeGPU_Float_Vertical : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_Float_Vertical() : LanczosResizeGPU_Base(QStringLiteral("Resize_float_vertical"), 4) {}
};
