#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: loads the raw samples into the work image on the working scale.
class FujiLoad_ACRAndLoad : public FujiTransferBase
{
public:
    FujiLoad_ACRAndLoad() : FujiTransferBase(QStringLiteral("FujiDemosaic_ACRAndLoad")) {}
};
