#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The chroma times the desaturation table at the lookup image (working image, table, lookup image).
class Xfer_SHWB_stage_desaturation : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    Xfer_SHWB_stage_desaturation()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_stage_desaturation"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
