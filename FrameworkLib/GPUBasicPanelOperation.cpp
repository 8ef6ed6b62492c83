#include "GPUBasicPanelOperation.h"

int GPUBasicPanelOperation::run(RenderParameters&, BasicPanelGpuArguments const&, int, LumivaneRenderPipeline*,
                                BasicDngTables const&, BasicToneParameters const&, bool, std::shared_ptr<GPDevice>& device)
{
    // No compute device exists in this build: the slot stays empty.
    device.reset();
    return -1;
}
