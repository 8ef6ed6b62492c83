#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: how homogeneous each direction is around every pixel.
class FujiLoad_Homo : public FujiTransferBase
{
public:
    FujiLoad_Homo() : FujiTransferBase(QStringLiteral("FujiLoad_Homo")) {}
};
