#pragma once

#include "CameraDenoiseTransfer.h"

// RLSE codes to camera code values, clamped to the record's range.
class Xfer_RlseToCamera : public CameraDenoiseTransfer<CDN_ToCamera_struct>
{
public:
    Xfer_RlseToCamera()
        : CameraDenoiseTransfer<CDN_ToCamera_struct>(QStringLiteral("CDN_RLSE_to_Camera"), 4, 4)
    {
    }
};
