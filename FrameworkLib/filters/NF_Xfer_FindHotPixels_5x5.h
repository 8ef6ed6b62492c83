#pragma once

#include "CameraDenoiseTransfer.h"

// Centres of hot or dark 3x3 blocks marked in the defect map (arguments: source, map).
class NF_Xfer_FindHotPixels_5x5 : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FindHotPixels_5x5()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FindHotPixels_5x5"), 4, 1)
    {
    }
};
