#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: red and blue at the solitary greens.
class FujiLoad_RBForSingleGreens : public FujiTransferBase
{
public:
    FujiLoad_RBForSingleGreens() : FujiTransferBase(QStringLiteral("FujiLoad_RBForSingleGreens")) {}
};
