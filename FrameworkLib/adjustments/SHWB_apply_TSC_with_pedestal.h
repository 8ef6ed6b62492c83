#pragma once

#include "EasyTransfer.h"
#include "PedestalTransferCheck.h"
#include "SHWB.cl"

// The tone curve at the pedestal with the texture added back (working image, curve, texture, pedestal).
class SHWB_apply_TSC_with_pedestal : public EasyTransfer<SHWB_algorithm_struct>
{
public:
    SHWB_apply_TSC_with_pedestal()
        : EasyTransfer<SHWB_algorithm_struct>(QStringLiteral(":kernels/SHWB.cl"), QStringLiteral("SHWB_apply_TSC_with_pedestal"), 7, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return pedestalBuffersFit(input, output, true);
    }
};
