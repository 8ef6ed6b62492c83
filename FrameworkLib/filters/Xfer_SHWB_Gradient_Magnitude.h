#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The shaped Sobel gradient magnitude as a 0..1 mask (images: input, input
// mask, output), raised to the input mask when the record asks.
class Xfer_SHWB_Gradient_Magnitude : public EasyTransfer<SHWB_Masking_struct>
{
public:
    Xfer_SHWB_Gradient_Magnitude()
        : EasyTransfer<SHWB_Masking_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                            QStringLiteral("SHWB_Gradient_Magnitude"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, false);
    }
};
