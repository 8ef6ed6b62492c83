/*
 * Runs the Bayer demosaic on a compute device by packing the colour pattern into a parameter
 * record and the images and tone tables into an argument list. The checks all come before the
 * launch, so a false from them means nothing was handed to the device. The result of the launch is
 * passed on unchanged.
 */
#include "LSLCDFastFloat_GPU.h"

#include "AlgorithmSwitchboard.h"
#include "BFImageBufferMetaType.h"
#include "BayerTransfer.h"
#include "DemosaicScaleForDevice.h"
#include "GPDevice.h"

namespace
{

constexpr int kBayerAlgorithm = 0;

bool isBayerPattern(std::vector<std::vector<int>> const& pattern)
{
    if (pattern.size() != 2)
        return false;
    for (auto const& row : pattern)
    {
        if (row.size() != 2)
            return false;
        for (int code : row)
            if (code < 0 || code > 2)
                return false;
    }
    return true;
}

// Dereferences both images, so the pointers must be tested first, as the order of the || chain in
// the entry point does.
bool usable(BFImageBuffer const& source, BFImageBuffer const& output)
{
    return source.data && output.data && source.bytesPerSample == 2 && source.organization.totalChannels == 1 &&
           output.bytesPerSample == 2 && !output.IsPlanar() && output.organization.totalChannels == 3 &&
           !output.area.IsEmpty() && output.area.EnclosedBy(source.area);
}

}  // namespace

bool LSLCDFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                        std::vector<std::vector<int>> const& pattern, AbortTester&,
                        std::shared_ptr<GPDevice> const& device, bool rebuild)
{
    if (!device || !AlgorithmSwitchboard::instance().isEnabled(kBayerAlgorithm, device))
        return false;
    if (!source || !output || !isBayerPattern(pattern) || !usable(*source, *output))
        return false;
    DemosaicScaleForDevice const scale = DemosaicScaleForDevice::forDevice(device);
    if (!scale.isValid())
        return false;

    BayerTransfer transfer;
    BayerDemosaic_Struct& record = transfer.record();
    // The codes are known to be 0 to 2 here, so narrowing to char loses nothing. They go row by
    // row: {{0, 1}, {1, 2}} becomes 0, 1, 1, 2.
    record.bayerPatern0 = char(pattern[0][0]);
    record.bayerPatern1 = char(pattern[0][1]);
    record.bayerPatern2 = char(pattern[1][0]);
    record.bayerPatern3 = char(pattern[1][1]);
    QList<QVariant> const arguments{QVariant::fromValue(source), QVariant::fromValue(scale.forward),
                                    QVariant::fromValue(scale.inverse), QVariant::fromValue(output)};
    // A local copy, so the caller's pointer stays as it is whatever the launch does with this one.
    std::shared_ptr<GPDevice> target = device;
    return transfer.runWithArguments(arguments, rebuild, {16, 16}, target);
}
