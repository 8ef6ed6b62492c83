#pragma once

#include "ImagingAlgorithm.h"

#include <cstdint>
#include <vector>

// The base of the neighbourhood filters: a row-major kernel, its taps (the
// sample offsets and weights of its non-zero entries for one buffer's
// strides), and the inner area of the processing area whose whole window
// lies inside the input, so that a border pass handles only the rest.
class SpatialFilter2D : public ImagingAlgorithm
{
public:
    // The processing area (area, or the output's when empty) must lie inside
    // the output and the output inside the input; a mask set before must be
    // single-channel and cover the processing area grown by half the larger
    // kernel side, clipped to the input. Then the inner area.
    virtual bool setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area);
    using ImagingAlgorithm::setImages;
    // False only without an input.
    virtual bool computeInnerArea(bool secondKernel);

    bool buildTaps(BFImageBuffer const& image);
    // Sizes made odd (below 1: 1); values taken when there are height x width
    // of them; optionally divided by their sum.
    bool setKernelArray(std::vector<float> const& values, int height, int width, bool normalise);
    // Ones within radius of the centre, side trunc(2 radius + 1), at least 3, odd.
    bool setDiscKernel(bool normalise, float radius);

    std::vector<float> kernel;
    int kernelHeight = 0;
    int kernelWidth = 0;
    std::vector<int64_t> tapOffsets;
    std::vector<float> tapWeights;
    int tapCount = 0;
};
