#pragma once

#include <memory>

class BasicToneParameters;
class GPDevice;
class RenderParameters;
struct BasicDngTables;
struct BasicPanelGpuArguments;

// What the basic-panel stage hands its device path: its curve coefficients,
// its DNG tables and its tone and colour block.
using BasicPanelGPUParams = BasicPanelGpuArguments;
using BasicPanelRenderTables = BasicDngTables;
using BasicPanelColorData = BasicToneParameters;

// Renders the pixel passes of one layer of the basic panel on a compute
// device, with the processor passes' steps and tables (soft clip, gain
// curves, exposure ramp, dehaze, saturation, vibrance, tone tables), so that
// the stage's gamma encoding follows as after its own passes. Process engines
// 3 and later take the split path, whose soft clip runs only while the gain
// curves darken the quarter level.
//
// 0 when it rendered the layer into the parameters' output image; 1 when an
// abort was requested; -1 when it declines and the stage renders on the CPU:
// a request kind other than 0, 1, 2, 6 or 7, no device that allows the basic
// panel, images that are not float RGB (alpha allowed on the input, and on the
// output only with it) with the output inside the input, clarity (the
// processor's squares of local contrast), a tone-scale step between the
// halves (logged: the device has none), tables of other sizes, a device whose
// kernels did not build, or any device failure.
int RunBasicPanelOnGPU(RenderParameters& parameters, BasicPanelGPUParams const& gpuParams, int layer,
                       BasicPanelRenderTables const& tables, BasicPanelColorData const& colorData, bool raw,
                       std::shared_ptr<GPDevice>& device);
