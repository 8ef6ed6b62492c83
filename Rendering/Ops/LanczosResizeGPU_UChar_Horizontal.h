#pragma once

#include "LanczosResizeGPU_Base.h"

// The horizontal Lanczos pass over 1-byte samples.
class LanczosResizeGPU_UChar_Horizontal : public LanczosResizeGPU_Base
{
public:
    LanczosResizeGPU_UChar_Horizontal() : LanczosResizeGPU_Base(QStringLiteral("Resize_byte_horizontal"), 1) {}
};
