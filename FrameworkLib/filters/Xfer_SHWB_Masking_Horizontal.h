#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The horizontal pass of the pedestal filter's Gaussian blur, one float channel.
class Xfer_SHWB_Masking_Horizontal : public EasyTransfer<SHWB_Gaussian_struct>
{
public:
    Xfer_SHWB_Masking_Horizontal()
        : EasyTransfer<SHWB_Gaussian_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                             QStringLiteral("SHWB_Gausian_Blur_Horizontal"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, false);
    }
};
