#pragma once

#include "CameraDenoiseTransfer.h"

// Three float channels copied from one image into another.
class Xfer_CDN_CopyPixels : public CameraDenoiseTransfer<CDN_Blank_struct>
{
public:
    Xfer_CDN_CopyPixels()
        : CameraDenoiseTransfer<CDN_Blank_struct>(QStringLiteral("CDN_CopyPixels"), 4, 4)
    {
    }
};
