#pragma once

#include "LanczosResizeGPU_Base.h"

// The horizontal Lanczos pass over 2-byte samples.
class LanczosResizeGPU_UShort_Horizontal : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_UShort_Horizontal() : LanczosResizeGPU_Base(QStringLiteral("Resize_ushort_horizontal"), 2) {}
};
