#pragma once

#include "Xfer_CNV_SeparablePass.h"

// The vertical general pass weighted tap by tap by a mask.
class Xfer_CNV_Separable_Vertical_masking : public Xfer_CNV_SeparablePass
{
public:
    Xfer_CNV_Separable_Vertical_masking() : Xfer_CNV_SeparablePass(QStringLiteral("CNV_Separable_Vertical_masking")) {}
};
