#pragma once

#include "Connected.cl"
#include "EasyTransfer.h"

#include <cstdint>

// The launches of the labelling kernels: one work item per pixel of a device
// image, in square work groups of at most CC_GROUP_SIDE (the merge's local
// square), each launch sharing the calling thread's labelling record.
class Xfer_CC : public EasyTransfer<CC_VarsStruct>
{
public:
    static constexpr int kAlgorithm = 4;

    explicit Xfer_CC(QString kernel)
        : EasyTransfer<CC_VarsStruct>(QStringLiteral(":kernels/Connected.cl"), std::move(kernel), kAlgorithm, 1, 2)
    {
    }

    // A single-channel device image with samples of `bytes` bytes.
    static bool isPlane(GPImagePtr const& image, int bytes)
    {
        if (!image || !image->buffer())
            return false;
        imgDesc const d = image->descriptor();
        return d.channels == 1 && d.bytesPerChannel == bytes && d.width > 0 && d.height > 0;
    }

    static bool sameSize(GPImagePtr const& a, GPImagePtr const& b)
    {
        return a->descriptor().width == b->descriptor().width && a->descriptor().height == b->descriptor().height;
    }

protected:
    // The launch over width x height items with the images in kernel order.
    bool launch(QList<QVariant> const& images, int width, int height, std::shared_ptr<GPDevice>& device)
    {
        if (!device)
            return false;
        unsigned long side = CC_GROUP_SIDE;
        uint64_t const limit = kernelThreadLimit(device);
        while (side > 1 && uint64_t(side) * side > limit)
            side /= 2;
        if (limit == 0)
            return false;
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        return runWithArguments(images, false, {side, side, roundUp(width), roundUp(height)}, device);
    }
};
