#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The mask raised to the shaped local range (images: local range, mask, output).
class Xfer_SHWB_Local_Range_Shaper : public EasyTransfer<SHWB_LocalRangeShaper_struct>
{
public:
    Xfer_SHWB_Local_Range_Shaper()
        : EasyTransfer<SHWB_LocalRangeShaper_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                                     QStringLiteral("SHWB_Local_Range_Shaper"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, false);
    }
};
