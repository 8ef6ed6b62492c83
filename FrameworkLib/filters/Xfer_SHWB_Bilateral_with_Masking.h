#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The bilateral smoothing blended with the input by the mask (images: input,
// mask, output): the pedestal.
class Xfer_SHWB_Bilateral_with_Masking : public EasyTransfer<SHWB_BilateralSI_struct>
{
public:
    Xfer_SHWB_Bilateral_with_Masking()
        : EasyTransfer<SHWB_BilateralSI_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                                QStringLiteral("SHWB_Bilateral_with_Masking"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, false);
    }
};
