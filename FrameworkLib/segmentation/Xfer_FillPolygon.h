#pragma once

#include "MaskingTransfer.h"

// Paints fillColor on every pixel inside the polygon of the point buffer by
// the even-odd rule.
class Xfer_FillPolygon : public MaskingTransfer
{
public:
    Xfer_FillPolygon() : MaskingTransfer("FillPolygon") {}
};
