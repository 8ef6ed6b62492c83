/*
 * Binds the CDN_short_to_float kernel to the shared denoise launch, declaring 2-byte input and
 * 4-byte output samples.
 */
#pragma once

#include "CameraDenoiseTransfer.h"

// 16-bit samples to float, unscaled.
class Xfer_CDN_short_to_float : public CameraDenoiseTransfer<CDN_Blank_struct>
{
public:
    Xfer_CDN_short_to_float()
        : CameraDenoiseTransfer<CDN_Blank_struct>(QStringLiteral("CDN_short_to_float"), 2, 4)
    {
    }
};
