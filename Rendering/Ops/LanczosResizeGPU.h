#pragma once

#include "EasyTransfer.h"
#include "Resize.cl"

// The one-pass Lanczos resize, used when the separable passes cannot run.
class LanczosResizeGPU : public EasyTransfer<ResizeStruct>
{
public:
    LanczosResizeGPU() : EasyTransfer<ResizeStruct>(QStringLiteral(":kernels/Resize.cl"), QStringLiteral("Resize"), 3, 1, 2)
    {
    }

    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && output->area.EnclosedBy(input->area);
    }
};
