#pragma once

#include "CameraDenoiseTransfer.h"

// The gradient filter's smoothing on three float channels; arguments:
// input, tables, output. Any device may take it.
class Xfer_NoiseSmoothing : public CameraDenoiseTransfer<CDN_NoiseSmoothing_struct>
{
public:
    static constexpr int kAnyDevice = 9;

    Xfer_NoiseSmoothing()
        : CameraDenoiseTransfer<CDN_NoiseSmoothing_struct>(QStringLiteral("CDN_noise_smoothing"), 4, 4, kAnyDevice,
                                                           kGradientTileBytes)
    {
    }
};
