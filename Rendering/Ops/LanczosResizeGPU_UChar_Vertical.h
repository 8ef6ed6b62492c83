#pragma once

#include "LanczosResizeGPU_Base.h"

// The vertical Lanczos pass over 1-byte samples.
class LanczosResizeGPU_UChar_Vertical : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_UChar_Vertical() : LanczosResizeGPU_Base(QStringLiteral("Resize_byte_vertical"), 1) {}
};
