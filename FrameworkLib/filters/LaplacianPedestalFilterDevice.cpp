/*
 * Halves one level's device mask into the next coarser one by launching a maximum kernel on the
 * pyramid's device.
 */
#include "LaplacianPedestalFilter.h"

#include "LaunchOnDevice.h"
#include "Xfer_SHWB_DecimateMask_Maximum_nxn.h"

bool LaplacianPedestalFilter::decimateMaskOnDevice(int level)
{
    if (level < 0 || size_t(level) + 1 >= deviceAuxiliaryLevels.size())
        return false;
    // The window is placed in the transfer record before the launch.
    EasyTransfer<SHWB_Decimate_Mask_struct>::record().window = decimationWindow;
    return launchOnDevice<Xfer_SHWB_DecimateMask_Maximum_nxn>(
        device, {deviceAuxiliaryLevels[size_t(level)], deviceAuxiliaryLevels[size_t(level) + 1]});
}
