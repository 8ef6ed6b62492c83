#pragma once

#include "EasyTransfer.h"
#include "SharedDefinitions.h"
#include "Demosaic_XTrans.cl"

// X-Trans demosaic step: the band along the edges from each pixel's 3 x 3
// neighbours of the missing colours, described by the border record that the
// kernel reads from a buffer.
class FujiLoad_doBorderV2 : public EasyTransfer<FujiDemosaic_Border_Struct>
{
public:
    FujiLoad_doBorderV2()
        : EasyTransfer<FujiDemosaic_Border_Struct>(QStringLiteral(":kernels/Demosaic_XTrans.cl"),
                                                   QStringLiteral("FujiDemosaic_doBorderV2"))
    {
    }
};
