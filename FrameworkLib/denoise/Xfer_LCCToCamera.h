#pragma once

#include "CameraDenoiseTransfer.h"

// LCC straight to camera code values.
class Xfer_LCCToCamera : public CameraDenoiseTransfer<CDN_ToCamera_struct>
{
public:
    Xfer_LCCToCamera()
        : CameraDenoiseTransfer<CDN_ToCamera_struct>(QStringLiteral("CDN_LCC_to_Camera"), 4, 4)
    {
    }
};
