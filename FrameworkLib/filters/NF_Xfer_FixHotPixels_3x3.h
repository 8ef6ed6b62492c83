#pragma once

#include "CameraDenoiseTransfer.h"

// The source copied with its single marked pixels replaced (arguments: source, map, destination).
class NF_Xfer_FixHotPixels_3x3 : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FixHotPixels_3x3()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FixHotPixels_3x3"), 4, 4)
    {
    }
};
