#pragma once

#include "CameraDenoiseTransfer.h"

// LCC back to RLSE RGB, clamped to the record's range.
class Xfer_LccToRgb : public CameraDenoiseTransfer<CDN_Blank_struct>
{
public:
    Xfer_LccToRgb()
        : CameraDenoiseTransfer<CDN_Blank_struct>(QStringLiteral("CDN_LCC_to_RGB"), 4, 4)
    {
    }
};
