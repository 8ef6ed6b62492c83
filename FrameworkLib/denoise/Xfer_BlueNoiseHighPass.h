#pragma once

#include "CameraDenoiseTransfer.h"

// The grain field less its blur, plus the grain's bias, in place (arguments: noise, smooth).
class Xfer_BlueNoiseHighPass : public CameraDenoiseTransfer<CDN_BlueNoise_struct>
{
public:
    Xfer_BlueNoiseHighPass()
        : CameraDenoiseTransfer<CDN_BlueNoise_struct>(QStringLiteral("CDN_BlueNoiseHighPass"), 4, 4)
    {
    }
};
