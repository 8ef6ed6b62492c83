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
// curves, a raw base layer's profile hue/saturation map, exposure ramp,
// dehaze, the profile's look table, saturation, vibrance, tone tables), and then
// its clarity in the processor's squares, so that the stage's gamma encoding
// follows as after its own passes. Process engines 3 and later take the split
// path, whose soft clip runs only while the gain curves darken the quarter
// level, and whose tone-scale step (blacks, shadows, highlights, whites,
// dynamic contrast) runs on the same device between dehaze and saturation. A
// 16- or 8-bit output receives the float result through the buffers' sample
// conversion.
//
// 0 when it rendered the layer into the parameters' output image; 1 when an
// abort was requested; -1 when it declines and the stage renders on the CPU:
// a request kind other than 0, 1, 2, 6 or 7, no device that allows the basic
// panel, an input that is not interleaved float RGB or an output that is not
// interleaved RGB of 1, 2 or 4 bytes a sample (alpha allowed on the input, and
// on the output only with it), an output outside the input, a tone-scale step
// on an output with transparency or marked as from a preview (logged), tables
// of other sizes, a device whose kernels did not build, or any device
// failure. A device failure inside the tone-scale step renders that step on
// the processor and writes it back to the device.
int RunBasicPanelOnGPU(RenderParameters& parameters, BasicPanelGPUParams const& gpuParams, int layer,
                       BasicPanelRenderTables const& tables, BasicPanelColorData const& colorData, bool raw,
                       std::shared_ptr<GPDevice>& device);
