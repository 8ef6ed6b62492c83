#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The local range, largest minus smallest sample over a disc, one float channel.
class Xfer_SHWB_Local_Range_Filter : public EasyTransfer<SHWB_LocalRangeFilter_struct>
{
public:
    Xfer_SHWB_Local_Range_Filter()
        : EasyTransfer<SHWB_LocalRangeFilter_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                                     QStringLiteral("SHWB_Local_Range_Filter"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, false);
    }
};
