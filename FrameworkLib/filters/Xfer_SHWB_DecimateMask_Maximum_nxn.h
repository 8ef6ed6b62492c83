#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// A mask halved into the next coarser level by the maximum over a window.
class Xfer_SHWB_DecimateMask_Maximum_nxn : public EasyTransfer<SHWB_Decimate_Mask_struct>
{
public:
    Xfer_SHWB_DecimateMask_Maximum_nxn()
        : EasyTransfer<SHWB_Decimate_Mask_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                                  QStringLiteral("SHWB_DecimateMask_Maximum_nxn"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
