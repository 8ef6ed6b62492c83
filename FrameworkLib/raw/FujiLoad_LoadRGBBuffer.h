#pragma once

#include "FujiTransferBase.h"

// X-Trans demosaic step: copies a tile of the work image into the four direction planes.
class FujiLoad_LoadRGBBuffer : public FujiTransferBase
{
public:
    FujiLoad_LoadRGBBuffer() : FujiTransferBase(QStringLiteral("FujiLoad_LoadRGBBuffer")) {}
};
