/*
 * Returns false on every path, so the caller must demosaic itself; the message is logged only when
 * both buffers exist and the switchboard enables entry 0 for the device.
 */
#include "LSLCDFastFloat_GPU.h"

#include "AlgorithmSwitchboard.h"
#include "LogToConsole.h"

bool LSLCDFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                        std::vector<std::vector<int>> const&, AbortTester&, std::shared_ptr<GPDevice> const& device,
                        bool)
{
    if (!source || !output || !AlgorithmSwitchboard::instance().isEnabled(0, device))
        return false;
    LogToConsole(QStringLiteral("Bayer demosaic on the compute device is not available in this build; "
                                "demosaicing on the CPU"));
    return false;
}
