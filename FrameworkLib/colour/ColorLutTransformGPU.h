#pragma once

#include "BFImageBuffer.h"
#include "EasyTransfer.h"
// The kernel file gives the argument record; the shared definitions come first.
#include "SharedDefinitions.h"
#include "ColorLut.cl"

#include <memory>

class ColorLutTransform;
class GPDevice;

// A colour lookup table applied on a compute device: the per-pixel kernels
// of ColorLutTransform (PreviousReference for 1-D curves, Generic for 3-D
// tables) for float RGB images with or without alpha. Other buffers and
// transforms are declined, and the caller applies the table on the CPU.
class ColorLutTransformGPU : public EasyTransfer<ColorLutStruct>
{
public:
    ColorLutTransformGPU();

    // Whether apply can run these buffers through this transform.
    static bool accepts(const ColorLutTransform& transform, const BFImageBuffer& in, const BFImageBuffer& out);
    // Writes the output's area from the input's pixels at the same
    // coordinates. Without a device the engine's next device is taken. False,
    // with out unchanged, when the buffers are declined or the device fails.
    bool apply(const ColorLutTransform& transform, const BFImageBufferPtr& in, const BFImageBufferPtr& out,
               std::shared_ptr<GPDevice>& device);
};
