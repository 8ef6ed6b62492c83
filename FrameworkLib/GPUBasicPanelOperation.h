#pragma once

#include <memory>

class GPDevice;
class LumivaneRenderPipeline;
class RenderParameters;
class BasicToneParameters;
struct BasicDngTables;
struct BasicPanelGpuArguments;

// The GPU engine's basic-panel operation: renders the pixel pass of a layer
// of the basic panel on a compute device, with the processor pass's steps and
// tables, so that the stage's gamma encoding follows as after its own pass.
class GPUBasicPanelOperation
{
public:
    // 0 when it rendered the layer into the parameters' output image; -1 when
    // it declines, and the stage renders on the CPU: a request kind other
    // than 0, 1, 2, 6 or 7, no device that allows the basic panel, images
    // that are not float RGB (alpha allowed on the input, and on the output
    // only with it) with the output inside the input, steps the device does
    // not run (dehaze, vibrance, clarity, and on the split path a tone-scale
    // step between the halves), tables of other sizes, or a device failure.
    // 1 when an abort was requested. splitPath: the stage's path for process
    // engines 3 and later, whose soft clip runs only while the gain curves
    // darken the quarter level.
    static int run(RenderParameters& parameters, BasicPanelGpuArguments const& arguments, int layer,
                   LumivaneRenderPipeline* pipeline, BasicDngTables const& dng, BasicToneParameters const& tone,
                   bool rawBaseLayer, bool splitPath, std::shared_ptr<GPDevice>& device);
};
