/*
 * Runs the X-Trans demosaic on a compute device and tells the caller by its result whether output
 * was filled. The refusals come first, before the device is prepared or given any data.
 */
#include "AHDXTransFastFloat_GPU.h"

#include "AlgorithmSwitchboard.h"
#include "FujiDemosaicGPU.h"
#include "GPDevice.h"

bool AHDXTransFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                            std::vector<std::vector<int>> const& pattern, AbortTester& abort,
                            std::shared_ptr<GPDevice> const& device, bool)
{
    if (!device || !AlgorithmSwitchboard::instance().isEnabled(1, device))
        return false;
    if (!source || !output || !source->data || !output->data || pattern.size() != 6 || pattern[0].size() != 6)
        return false;
    if (output->IsPlanar() || output->organization.totalChannels != 3 || !output->area.EnclosedBy(source->area))
        return false;
    FujiDemosaicGPU demosaic(6);
    if (!FujiDemosaicGPU::prepareDevice(device))
        return false;
    // The && chain fixes the order and stops at the first stage that fails, so the result is
    // copied to output only after a complete interpolation.
    bool const done = demosaic.intakeData(device, source, output, pattern) && demosaic.fillBorders(device) &&
                      demosaic.interpolate(device, abort, 1) && demosaic.copyResult(output);
    // A run given up half way leaves nothing queued behind it.
    if (!done)
        device->finish();
    return done;
}
