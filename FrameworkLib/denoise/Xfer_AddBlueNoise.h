#pragma once

#include "CameraDenoiseTransfer.h"

// The grain added to every channel of the image, clamped to its maximum (arguments: image, grain).
class Xfer_AddBlueNoise : public CameraDenoiseTransfer<CDN_Blank_struct>
{
public:
    Xfer_AddBlueNoise()
        : CameraDenoiseTransfer<CDN_Blank_struct>(QStringLiteral("CDN_AddBlueNoise"), 4, 4)
    {
    }
};
