#pragma once

#include "SpatialFilter2D.h"

// Edge strength: the input correlated with an x-gradient kernel (the first
// kernel) and its transpose (the second), written as the magnitude
// sqrt(sum over the channel range of gx^2 + gy^2) / divisor. Kernels of 3, 5
// and 7 pixels, normalised by the sum of their positive entries, so a step
// of V gives V. Any of 8-bit, 16-bit and float input into any of them out;
// magnitudes are in the input's units, saturated to the output type (8-bit
// and 16-bit results truncated toward zero). No masks.
//
// In luminance mode (the default) apply and applyToNewImage filter the
// luminance of a three-channel float input. With vectorOutput, a
// three-channel float output receives the magnitude of the responses summed
// over the three channels, then the summed x and y responses.
class SobelEdgeFilter : public SpatialFilter2D
{
public:
    explicit SobelEdgeFilter(int size = 3);
    ~SobelEdgeFilter() override;

    // 0 keeps the size; 5 and 7 select those; anything else 3.
    void setKernelSize(int size);

    // Refuses an output with alpha; then the frame's checks and all channels.
    bool setImages(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    using SpatialFilter2D::setImages;
    bool filter() override;
    // An empty area means the input's area.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override;
    // Not in luminance mode.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, int inputChannel, int outputChannel,
               IntRect const& area) override;
    // Always false: the filter takes no mask.
    bool apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output,
               IntRect const& area) override;
    bool apply(BFImageBuffer const& input, BFImageBuffer const& mask, BFImageBuffer& output, int inputChannel,
               int outputChannel, IntRect const& area) override;
    // A new image of outputBytesPerSample bytes over area (the input's when
    // empty), the input's layout or one grey channel in luminance mode.
    virtual BFImageBufferPtr applyToNewImage(BFImageBuffer const& input, IntRect const& area);
    virtual BFImageBufferPtr applyToNewImage(BFImageBuffer const& input, int inputChannel, int outputChannel,
                                             IntRect const& area);
    // Filters when computeMode is 2 (and marks the run); true otherwise.
    bool run();

    BFImageBufferPtr kernelImage(float const* values) const;
    // sqrt(3) for three channels into one, else 1.
    float magnitudeDivisor() const;
    // The luminance of the input over its whole area.
    bool prepareLuminance(BFImageBuffer const& input);

    int kernelSize = 3;
    bool useLuminance = true;
    int outputBytesPerSample = 2;
    BFImageBufferPtr luminanceImage;
    bool vectorOutput = false;
    float xKernel[49] = {};
    float yKernel[49] = {};

private:
    template <typename In, typename Out>
    bool convolve_XandY(int firstChannel, int lastChannel, int outputChannel);
    bool convolve_XandY_vector();
};
