#pragma once

#include "CameraDenoiseTransfer.h"

// The gradient filter's coring sharpen on three float channels; arguments:
// input, tables, output. Any device may take it.
class Xfer_NoiseSharpen : public CameraDenoiseTransfer<CDN_NoiseSmoothing_struct>
{
public:
    static constexpr int kAnyDevice = 9;

    Xfer_NoiseSharpen()
        : CameraDenoiseTransfer<CDN_NoiseSmoothing_struct>(QStringLiteral("CDN_noise_sharpen"), 4, 4, kAnyDevice,
                                                           kGradientTileBytes)
    {
    }
};
