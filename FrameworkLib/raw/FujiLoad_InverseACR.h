#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: the work image back to the raw scale through the inverse table.
class FujiLoad_InverseACR : public FujiTransferBase
{
public:
    FujiLoad_InverseACR() : FujiTransferBase(QStringLiteral("FujiLoad_InverseACR")) {}
};
