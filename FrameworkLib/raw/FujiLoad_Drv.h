#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: the directional derivatives in CIELab.
class FujiLoad_Drv : public FujiTransferBase
{
public:
    FujiLoad_Drv() : FujiTransferBase(QStringLiteral("FujiLoad_Drv")) {}
};
