#pragma once

#include "CameraDenoise.cl"
#include "EasyTransfer.h"
#include "GPDeviceInfo.h"
#include "GPImage.h"

#include <cstdint>

// The launch of one camera denoise kernel: one work item per output pixel,
// in square work groups no larger than the kernel allows on the device and
// than the kernels' local tile holds. Host buffers are moved to the device
// and the output back for the launch; device images stay where they are.
// The caller fills record() just before the launch.
template <typename T>
class CameraDenoiseTransfer : public EasyTransfer<T>
{
public:
    static constexpr int kAlgorithm = 5;  // "Noise Reduction Xfer"
    static constexpr unsigned long kGroupSide = 16;

    CameraDenoiseTransfer(QString const& kernel, int inputBytes, int outputBytes, int algorithm = kAlgorithm,
                          uint64_t tileBytes = kTileBytes)
        : EasyTransfer<T>(QStringLiteral(":kernels/CameraDenoise.cl"), kernel, algorithm, 1, 2),
          inputBytes_(inputBytes),
          outputBytes_(outputBytes),
          tileBytes_(tileBytes)
    {
    }

    // The sample sizes of the transfer, no alpha, the output inside the input.
    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && input->bytesPerSample == inputBytes_ && output->bytesPerSample == outputBytes_ &&
               !input->organization.hasAlpha && !output->organization.hasAlpha &&
               input->organization.colorChannels >= 3 && output->organization.colorChannels >= 3 &&
               output->area.EnclosedBy(input->area);
    }
    bool checkDeviceImages(GPImagePtr const& input, GPImagePtr const& output) const
    {
        if (!input || !output || !input->buffer() || !output->buffer())
            return false;
        imgDesc const in = input->descriptor();
        imgDesc const out = output->descriptor();
        return in.bytesPerChannel == inputBytes_ && out.bytesPerChannel == outputBytes_ && in.channels == 3 &&
               out.channels == 3 && output->area().EnclosedBy(input->area());
    }

    // The side of the square groups for a kernel that allows `limit` items
    // in a group: kGroupSide, halved until the group fits; 0 when none does.
    static unsigned long groupSideFor(uint64_t limit)
    {
        unsigned long side = kGroupSide;
        while (side > 0 && uint64_t(side) * side > limit)
            side /= 2;
        return side;
    }

    // Host buffers: input and output, both checked.
    bool runOnHostImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>& device)
    {
        if (!checkImages(input, output, device))
            return false;
        return launch({QVariant::fromValue(input), QVariant::fromValue(output)}, output->area, device);
    }
    // Device images (the same image for a conversion in place).
    bool runOnDeviceImages(GPImagePtr input, GPImagePtr output, std::shared_ptr<GPDevice>& device)
    {
        if (!device || !checkDeviceImages(input, output))
            return false;
        return launch({QVariant::fromValue(input), QVariant::fromValue(output)}, output->area(), device);
    }

    // Any argument list whose last entry is the output, over outputArea.
    bool launch(QList<QVariant> const& arguments, IntRect const& outputArea, std::shared_ptr<GPDevice>& device)
    {
        if (outputArea.IsEmpty())
            return false;
        if (!device)
            device = GPEngine::instance()->nextDevice(this->algorithm());
        if (!device)
            return false;
        std::shared_ptr<GPDeviceInfo> const info = device->capabilities();
        if (info && info->localMemorySize != 0 && info->localMemorySize < tileBytes_)
            return false;
        unsigned long const side = groupSideFor(this->kernelThreadLimit(device));
        if (side == 0 || side > CDN_GROUP_MAX)
            return false;
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        return this->runWithArguments(arguments, false,
                                      {side, side, roundUp(outputArea.Width()), roundUp(outputArea.Height())}, device);
    }

    static constexpr uint64_t kTileBytes = sizeof(float) * 3 * CDN_TILE_SIDE * CDN_TILE_SIDE;
    static constexpr uint64_t kGradientTileBytes = sizeof(float) * 3 * CDN_GRADIENT_TILE_SIDE * CDN_GRADIENT_TILE_SIDE;

private:
    int inputBytes_;
    int outputBytes_;
    uint64_t tileBytes_;
};
