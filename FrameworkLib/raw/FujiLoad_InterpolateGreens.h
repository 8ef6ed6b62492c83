#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: green of the non-green pixels along the four directions.
class FujiLoad_InterpolateGreens : public FujiTransferBase
{
public:
    FujiLoad_InterpolateGreens() : FujiTransferBase(QStringLiteral("FujiLoad_InterpolateGreens")) {}
};
