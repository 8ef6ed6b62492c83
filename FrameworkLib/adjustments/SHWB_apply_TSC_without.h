#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The tone curve at the luminance, less the luminance signal (working image, curve, luminance).
class SHWB_apply_TSC_without : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    SHWB_apply_TSC_without()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_apply_TSC_without"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
