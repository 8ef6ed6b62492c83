#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: the average of the most homogeneous directions, into the work image.
class FujiLoad_Final : public FujiTransferBase
{
public:
    FujiLoad_Final() : FujiTransferBase(QStringLiteral("FujiLoad_Final")) {}
};
