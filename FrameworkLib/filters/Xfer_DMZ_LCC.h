#pragma once

#include "CameraDenoiseTransfer.h"

// The median zone filter on LCC data; arguments: input, tables, output.
class Xfer_DMZ_LCC : public CameraDenoiseTransfer<CDN_DMZ_LCC_struct>
{
public:
    Xfer_DMZ_LCC()
        : CameraDenoiseTransfer<CDN_DMZ_LCC_struct>(QStringLiteral("CDN_DirectionalMedianZone_LCC"), 4, 4)
    {
    }
};
