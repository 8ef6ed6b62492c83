#pragma once

#include "EasyTransfer.h"
#include "NoiseFilters.cl"

// The launch of the pill-box sigma kernel, one work item per output pixel,
// over host float buffers (the engine uploads the input and reads the output
// back) or device images; its arguments are the input, the window's
// membership table and the output. The caller fills record() just before
// the launch.
class Xfer_Sigma_PillBox : public EasyTransfer<NF_Sigma_PillBoxStruct>
{
public:
    static constexpr int kAlgorithm = 4;

    Xfer_Sigma_PillBox()
        : EasyTransfer<NF_Sigma_PillBoxStruct>(QStringLiteral(":kernels/NoiseFilters.cl"),
                                               QStringLiteral("NF_SigmaFilter_PillBox"), kAlgorithm, 1, 2)
    {
    }

    // Both float, without alpha, the output inside the input.
    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && input->bytesPerSample == 4 && output->bytesPerSample == 4 &&
               !input->organization.hasAlpha && !output->organization.hasAlpha && output->area.EnclosedBy(input->area);
    }
};
