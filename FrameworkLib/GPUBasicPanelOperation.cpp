#include "GPUBasicPanelOperation.h"

#include "GPEngine.h"
#include "LogToConsole.h"

namespace
{

constexpr int kBasicPanelAlgorithm = 2;

}  // namespace

int GPUBasicPanelOperation::run(RenderParameters&, BasicPanelGpuArguments const&, int, LumivaneRenderPipeline*,
                                BasicDngTables const&, BasicToneParameters const&, bool, std::shared_ptr<GPDevice>& device)
{
    if (!device)
        device = GPEngine::instance()->nextDevice(kBasicPanelAlgorithm);
    if (!device)
        return -1;
    // A device allows the basic panel, but its kernels are not part of this
    // build: say so, and let the stage render on the CPU.
    LogToConsole(QStringLiteral("Basic panel on the compute device is not available in this build; rendering on the CPU"));
    device.reset();
    return -1;
}
