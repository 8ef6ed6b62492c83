#pragma once

#include "CameraDenoiseTransfer.h"

// Samples at or below the zero-pixel threshold replaced by their window's median.
class NF_Xfer_FixZeroPixels : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FixZeroPixels()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FixZeroPixels"), 4, 4)
    {
    }
};
