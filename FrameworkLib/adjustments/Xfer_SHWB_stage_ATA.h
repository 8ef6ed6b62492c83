#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The luminance becomes the amplified texture above the pedestal (pedestal, table, luminance).
class Xfer_SHWB_stage_ATA : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    Xfer_SHWB_stage_ATA()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_stage_ATA"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
