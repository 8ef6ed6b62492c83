#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// Luminance and chroma code values back to linear light (input, output; may be one image).
class Xfer_SHWB_stage_post : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    Xfer_SHWB_stage_post()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_stage_post"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
