#pragma once

#include "EasyTransfer.h"
#include "SharedDefinitions.h"
#include "Demosaic_XTrans.cl"

// A step of the X-Trans demosaic: one kernel of ":kernels/Demosaic_XTrans.cl"
// launched with the calling thread's X-Trans record, which every step shares.
class FujiTransferBase : public EasyTransfer<FujiDemosaic_Struct>
{
public:
    explicit FujiTransferBase(QString const& kernel)
        : EasyTransfer<FujiDemosaic_Struct>(QStringLiteral(":kernels/Demosaic_XTrans.cl"), kernel)
    {
    }
};
