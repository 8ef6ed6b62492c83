#pragma once

#include "Xfer_CNV_SeparablePass.h"

// The vertical general pass: taps down each column.
class Xfer_CNV_Separable_Vertical : public Xfer_CNV_SeparablePass
{
public:
    Xfer_CNV_Separable_Vertical() : Xfer_CNV_SeparablePass(QStringLiteral("CNV_Separable_Vertical")) {}
};
