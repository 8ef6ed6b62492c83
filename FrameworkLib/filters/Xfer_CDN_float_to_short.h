#pragma once

#include "CameraDenoiseTransfer.h"

// Float samples to 16 bits, clamped to the output's maximum and truncated.
class Xfer_CDN_float_to_short : public CameraDenoiseTransfer<CDN_Blank_struct>
{
public:
    Xfer_CDN_float_to_short()
        : CameraDenoiseTransfer<CDN_Blank_struct>(QStringLiteral("CDN_float_to_short"), 4, 2)
    {
    }
};
