/*
 * Serialises launches behind one process-wide mutex and finds a device when the caller brings
 * none.
 */
#include "RunMaskingKernel.h"

#include "GPEngine.h"

#include <mutex>

bool RunMaskingKernel(MaskingTransfer& operation, QList<QVariant> const& arguments, bool release,
                      std::vector<unsigned long> const& sizes, std::shared_ptr<GPDevice>& device)
{
    static std::mutex maskingMutex;
    std::lock_guard<std::mutex> lock(maskingMutex);
    // The choice is written back through the reference, so the caller can pass the same device
    // next time.
    if (!device)
        device = GPEngine::instance()->nextDevice(operation.algorithm());
    if (!device)
        return false;
    return operation.runWithArguments(arguments, release, sizes, device);
}
