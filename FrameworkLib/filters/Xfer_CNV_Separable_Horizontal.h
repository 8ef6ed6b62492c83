#pragma once

#include "Xfer_CNV_SeparablePass.h"

// The horizontal general pass: taps along each row.
class Xfer_CNV_Separable_Horizontal : public Xfer_CNV_SeparablePass
{
public:
    Xfer_CNV_Separable_Horizontal() : Xfer_CNV_SeparablePass(QStringLiteral("CNV_Separable_Horizontal")) {}
};
