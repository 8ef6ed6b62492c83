#pragma once

#include "LanczosResizeGPU_Base.h"

// The vertical Lanczos pass over 2-byte samples.
class LanczosResizeGPU_UShort_Vertical : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_UShort_Vertical() : LanczosResizeGPU_Base(QStringLiteral("Resize_ushort_vertical"), 2) {}
};
