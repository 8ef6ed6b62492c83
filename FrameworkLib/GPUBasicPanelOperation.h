#pragma once

#include <memory>

class GPDevice;
class LumivaneRenderPipeline;
class RenderParameters;
class BasicToneParameters;
struct BasicDngTables;
struct BasicPanelGpuArguments;

// The GPU engine's basic-panel operation: renders a whole layer of the basic
// panel, clarity included, on a compute device.
class GPUBasicPanelOperation
{
public:
    // 0 when it rendered the layer into the parameters' output image; -1 when
    // it declines (request kind not 0, 1, 2, 6 or 7, no device that allows
    // the basic panel, or an input that is not 3 or 4 float samples per
    // pixel); other values on failure. The device kernels of the basic panel
    // are not part of this build: with a device that allows it, the call logs
    // that and declines, and the caller renders on the CPU.
    static int run(RenderParameters& parameters, BasicPanelGpuArguments const& arguments, int layer,
                   LumivaneRenderPipeline* pipeline, BasicDngTables const& dng, BasicToneParameters const& tone,
                   bool rawBaseLayer, std::shared_ptr<GPDevice>& device);
};
