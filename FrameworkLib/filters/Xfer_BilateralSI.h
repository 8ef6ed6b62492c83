#pragma once

#include "EasyTransfer.h"
#include "SHWB.cl"

#include <cstdint>

// The launch of the signal-independent bilateral kernel on one float
// channel, in square work groups of at most 16 x 16 (the kernel's local tile
// holds groups up to 32 x 32 and windows up to 7 x 7).
class Xfer_BilateralSI : public EasyTransfer<SHWB_BilateralSI_struct>
{
public:
    static constexpr int kAlgorithm = 7;  // "Shadow Highlight"
    static constexpr unsigned long kGroupSide = 16;

    Xfer_BilateralSI()
        : EasyTransfer<SHWB_BilateralSI_struct>(QStringLiteral(":kernels/SHWB.cl"),
                                                QStringLiteral("SHWB_Bilateral_Independent"), kAlgorithm, 1, 2)
    {
    }

    // Both float, without alpha, the output inside the input.
    bool checkImages(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>) override
    {
        return input && output && input->bytesPerSample == 4 && output->bytesPerSample == 4 &&
               output->area.EnclosedBy(input->area) && !input->organization.hasAlpha &&
               !output->organization.hasAlpha;
    }

    // The side of the square work groups for a kernel that allows `limit`
    // items in a group: 16, halved until the group fits; 0 when none does.
    static unsigned long groupSideFor(uint64_t limit)
    {
        unsigned long side = kGroupSide;
        while (side > 0 && uint64_t(side) * side > limit)
            side /= 2;
        return side;
    }

    // The work-group memory of the kernel's tile and spatial weights.
    static constexpr uint64_t kLocalBytes =
        sizeof(float) * (SHWB_TILE_SIDE * SHWB_TILE_SIDE + SHWB_WINDOW_MAX * SHWB_WINDOW_MAX);
    // Whether a device with `bytes` of work-group memory holds them (0: not
    // reported, left to the kernel build).
    static bool fitsLocalMemory(uint64_t bytes) { return bytes == 0 || bytes >= kLocalBytes; }

    // The launch over the output's area; device empty: the engine's choice.
    // The host buffers are handed to the engine for this launch only.
    bool run(BFImageBufferPtr input, BFImageBufferPtr output, std::shared_ptr<GPDevice>& device)
    {
        if (!checkImages(input, output, device) || record().window > SHWB_WINDOW_MAX || kGroupSide > SHWB_GROUP_MAX)
            return false;
        if (!device)
            device = GPEngine::instance()->nextDevice(algorithm());
        if (!device)
            return false;
        std::shared_ptr<GPDeviceInfo> const info = device->capabilities();
        if (info && !fitsLocalMemory(info->localMemorySize))
            return false;
        // Groups as large as the device allows this kernel, never beyond the local tile.
        unsigned long const side = groupSideFor(kernelThreadLimit(device));
        if (side == 0)
            return false;
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        QList<QVariant> const images{QVariant::fromValue(input), QVariant::fromValue(output)};
        return runWithArguments(images, false, {side, side, roundUp(output->Width()), roundUp(output->Height())},
                                device);
    }
};
