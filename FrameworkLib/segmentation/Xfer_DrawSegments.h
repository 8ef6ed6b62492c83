#pragma once

#include "MaskingTransfer.h"

// Paints fillColor on every pixel within the core radius of the polyline of
// the point buffer (numberOfSegments points).
class Xfer_DrawSegments : public MaskingTransfer
{
public:
    Xfer_DrawSegments() : MaskingTransfer("DrawSegments") {}
};
