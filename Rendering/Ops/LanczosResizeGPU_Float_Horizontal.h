#pragma once

#include "LanczosResizeGPU_Base.h"

// The horizontal Lanczos pass over 4-byte samples.
class LanczosResizeGPU_Float_Horizontal : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_Float_Horizontal() : LanczosResizeGPU_Base(QStringLiteral("Resize_float_horizontal"), 4) {}
};
