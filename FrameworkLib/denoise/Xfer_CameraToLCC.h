#pragma once

#include "CameraDenoiseTransfer.h"

// Camera code values to the LCC form of their RLSE codes.
class Xfer_CameraToLCC : public CameraDenoiseTransfer<CDN_CameraTo_struct>
{
public:
    Xfer_CameraToLCC()
        : CameraDenoiseTransfer<CDN_CameraTo_struct>(QStringLiteral("CDN_Camera_to_LCC"), 4, 4)
    {
    }
};
