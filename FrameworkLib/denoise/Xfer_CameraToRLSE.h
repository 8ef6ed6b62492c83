#pragma once

#include "CameraDenoiseTransfer.h"

// Camera code values to RLSE codes, above the record's floors.
class Xfer_CameraToRLSE : public CameraDenoiseTransfer<CDN_CameraTo_struct>
{
public:
    Xfer_CameraToRLSE()
        : CameraDenoiseTransfer<CDN_CameraTo_struct>(QStringLiteral("CDN_Camera_to_RLSE"), 4, 4)
    {
    }
};
