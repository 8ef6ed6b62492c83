#pragma once

#include "MaskingTransfer.h"

// Paints fillColor on every pixel within the band radius of the polyline
// whose label differs from respectColor; respectColor 0 paints nothing.
class Xfer_DrawSegments_r2 : public MaskingTransfer
{
public:
    Xfer_DrawSegments_r2() : MaskingTransfer("DrawSegments_r2") {}
};
