#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: red and blue at the greens of the 2 x 2 blocks.
class FujiLoad_RBIn2x2 : public FujiTransferBase
{
public:
    FujiLoad_RBIn2x2() : FujiTransferBase(QStringLiteral("FujiLoad_RBIn2x2")) {}
};
