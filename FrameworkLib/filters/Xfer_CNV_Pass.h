#pragma once

#include "ColorTableMetaType.h"
#include "EasyTransfer.h"
#include "SeparableFilter.cl"

#include <cstdint>

// One pass of the separable filter on the compute device, from a float
// device image into another, in square work groups as large as the device
// allows the kernel (at most 32 x 32). The caller fills record() just before
// run. T is the pass's argument record.
template <typename T>
class Xfer_CNV_Pass : public EasyTransfer<T>
{
public:
    static constexpr int kAlgorithm = 6;
    static constexpr unsigned long kLargestGroupSide = 32;

    explicit Xfer_CNV_Pass(QString const& kernel)
        : EasyTransfer<T>(QStringLiteral(":kernels/SeparableFilter.cl"), kernel, kAlgorithm, 1, 2)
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

    // One work item per pixel of output, on device (which must be chosen);
    // arguments are the kernel's images and tables in order, output last.
    bool run(QList<QVariant> const& arguments, GPImagePtr const& output, std::shared_ptr<GPDevice>& device)
    {
        if (!output || !device)
            return false;
        unsigned long const side = groupSideFor(this->kernelThreadLimit(device));
        if (side == 0)
            return false;
        IntRect const area = output->area();
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        return this->runWithArguments(arguments, false, {side, side, roundUp(area.Width()), roundUp(area.Height())},
                                      device);
    }

    bool run(GPImagePtr const& input, GPImagePtr const& output, std::shared_ptr<GPDevice>& device)
    {
        return input && run({QVariant::fromValue(input), QVariant::fromValue(output)}, output, device);
    }
};
