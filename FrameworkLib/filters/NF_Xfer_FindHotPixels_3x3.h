#pragma once

#include "CameraDenoiseTransfer.h"

// Single hot or dark pixels of float RLSE codes marked in a one-byte defect map (arguments: source, map).
class NF_Xfer_FindHotPixels_3x3 : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FindHotPixels_3x3()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FindHotPixels_3x3"), 4, 1)
    {
    }
};
