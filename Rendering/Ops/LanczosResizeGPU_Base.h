#pragma once

#include "EasyTransfer.h"
#include "Resize.cl"

// One separable resize pass: a kernel of the resize source for one sample size.
class LanczosResizeGPU_Base : public EasyTransfer<ResizeStruct>
{
public:
    static constexpr int kAlgorithm = 3;

    LanczosResizeGPU_Base(QString const& kernelName, int bytesPerSample)
        : EasyTransfer<ResizeStruct>(QStringLiteral(":kernels/Resize.cl"), kernelName, kAlgorithm, 1, 2),
          bytesPerSample_(bytesPerSample)
    {
    }

    // The output lies inside the input and has this pass's sample size.
    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && output->area.EnclosedBy(input->area) && output->bytesPerSample == bytesPerSample_;
    }

    int bytesPerSample() const { return bytesPerSample_; }

private:
    int bytesPerSample_;
};
