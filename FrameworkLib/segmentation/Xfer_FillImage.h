#pragma once

#include "MaskingTransfer.h"

// Sets every pixel of the output image to the record's fillColor.
class Xfer_FillImage : public MaskingTransfer
{
public:
    Xfer_FillImage() : MaskingTransfer("FillImage") {}
};
