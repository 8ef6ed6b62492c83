#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: blue at red pixels and red at blue ones.
class FujiLoad_RForBAndBForR : public FujiTransferBase
{
public:
    FujiLoad_RForBAndBForR() : FujiTransferBase(QStringLiteral("FujiLoad_RForBAndBForR")) {}
};
