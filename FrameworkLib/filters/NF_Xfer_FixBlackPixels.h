#pragma once

#include "CameraDenoiseTransfer.h"

// Dark pixels that dip below their neighbours beyond the noise replaced by the
// neighbours' means (arguments: input, variance tables, output).
class NF_Xfer_FixBlackPixels : public CameraDenoiseTransfer<CDN_HotPixelFix_struct>
{
public:
    NF_Xfer_FixBlackPixels()
        : CameraDenoiseTransfer<CDN_HotPixelFix_struct>(QStringLiteral("CDN_FixBlackPixels"), 4, 4)
    {
    }
};
