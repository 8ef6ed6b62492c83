/*
 * Turns down each request, so demosaicing stays with the caller. The log line appears only when
 * both images exist and the switchboard enables algorithm 1 for the device; otherwise the refusal
 * is silent.
 */
#include "AHDXTransFastFloat_GPU.h"

#include "AlgorithmSwitchboard.h"
#include "LogToConsole.h"

bool AHDXTransFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                            std::vector<std::vector<int>> const&, AbortTester&, std::shared_ptr<GPDevice> const& device,
                            bool)
{
    if (!source || !output || !AlgorithmSwitchboard::instance().isEnabled(1, device))
        return false;
    LogToConsole(QStringLiteral("X-Trans demosaic on the compute device is not available in this build; "
                                "demosaicing on the CPU"));
    return false;
}
