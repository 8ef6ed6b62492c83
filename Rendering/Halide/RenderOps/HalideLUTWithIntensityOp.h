#pragma once

#include "HalideRenderOp.h"

// Applies a cube LUT to an image in place, mixed with the image's own colours
// by an intensity. Inputs: 0 the image (BFImageBufferPtr), 1 the LUT
// (CubeLUTPtr), 2 the intensity (float; 1 the LUT result, 0 the image as it
// was), 3 the 3-D interpolation (int; non-zero tetrahedral, 0 trilinear).
// Output 0 is the same image buffer. Only float images are changed.
class HalideLUTWithIntensityOp : public HalideRenderOp
{
public:
    // What the last compute() did with the image.
    enum class Outcome
    {
        NotComputed,
        Applied,
        WrongInputCount,
        NoImage,
        NoLut,
        BadIntensity,
        BadInterpolation,
        LutRefused,
        ImageNotSupported
    };

    HalideLUTWithIntensityOp();

    std::shared_ptr<IRenderOp> createInstance() const override;
    void compute() override;

    Outcome outcome() const { return lastOutcome; }

private:
    void finish(Outcome result);

    Outcome lastOutcome = Outcome::NotComputed;
};
