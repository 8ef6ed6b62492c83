#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: cIELab of the direction planes.
class FujiLoad_CeiLab : public FujiTransferBase
{
public:
    FujiLoad_CeiLab() : FujiTransferBase(QStringLiteral("FujiLoad_CeiLab")) {}
};
