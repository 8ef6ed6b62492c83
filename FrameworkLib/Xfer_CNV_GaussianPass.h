#pragma once

#include "EasyTransfer.h"
#include "SeparableFilter.cl"

#include <cstdint>

// One Gaussian pass of the separable filter on the compute device, from a
// float device image into another, in square work groups as large as the
// device allows the kernel (at most 32 x 32). The caller fills record()
// just before run.
class Xfer_CNV_GaussianPass : public EasyTransfer<CNV_GaussianPSF_struct>
{
public:
    static constexpr int kAlgorithm = 6;
    static constexpr unsigned long kLargestGroupSide = 32;

    explicit Xfer_CNV_GaussianPass(QString const& kernel)
        : EasyTransfer<CNV_GaussianPSF_struct>(QStringLiteral(":kernels/SeparableFilter.cl"), kernel, kAlgorithm, 1, 2)
    {
    }

    // Float host buffers without alpha, the output inside the input.
    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && input->bytesPerSample == 4 && output->bytesPerSample == 4 &&
               !input->organization.hasAlpha && !output->organization.hasAlpha && output->area.EnclosedBy(input->area);
    }

    // The side of square groups within `limit` items: 32, halved until it fits.
    static unsigned long groupSideFor(uint64_t limit)
    {
        unsigned long side = kLargestGroupSide;
        while (side > 0 && uint64_t(side) * side > limit)
            side /= 2;
        return side;
    }

    // One work item per output pixel, on device (which must be chosen).
    bool run(GPImagePtr const& input, GPImagePtr const& output, std::shared_ptr<GPDevice>& device)
    {
        if (!input || !output || !device)
            return false;
        unsigned long const side = groupSideFor(kernelThreadLimit(device));
        if (side == 0)
            return false;
        IntRect const area = output->area();
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        QList<QVariant> const images{QVariant::fromValue(input), QVariant::fromValue(output)};
        return runWithArguments(images, false, {side, side, roundUp(area.Width()), roundUp(area.Height())}, device);
    }
};
