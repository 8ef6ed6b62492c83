#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// RLSE luminance signal and chroma in place, the limited channel maximum to the luminance (images: working, luminance).
class Xfer_SHWB_stage_1ab : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    Xfer_SHWB_stage_1ab()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_stage_1ab"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
