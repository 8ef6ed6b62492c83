#pragma once

#include "CameraDenoiseTransfer.h"

// The marked 3x3 blocks rebuilt from their rings (arguments: source, map, destination).
class NF_Xfer_FixHotPixels_5x5 : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FixHotPixels_5x5()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FixHotPixels_5x5"), 4, 4)
    {
    }
};
