#pragma once

#include "CameraDenoiseTransfer.h"

// The median zone filter on three RGB channels (windows 3 and 5); arguments: input, tables, output.
class Xfer_DMZ_RGB : public CameraDenoiseTransfer<CDN_DMZ_LCC_struct>
{
public:
    Xfer_DMZ_RGB()
        : CameraDenoiseTransfer<CDN_DMZ_LCC_struct>(QStringLiteral("CDN_DirectionalMedianZone_RGB"), 4, 4)
    {
    }
};
