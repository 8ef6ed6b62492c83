#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: the smallest and largest green around each non-green pixel.
class FujiLoad_Green1And3 : public FujiTransferBase
{
public:
    FujiLoad_Green1And3() : FujiTransferBase(QStringLiteral("FujiDemosaic_Green1And3")) {}
};
