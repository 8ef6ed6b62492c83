#pragma once

#include "SeparableFilter2D.h"

// The Gaussian blur: a separable filter whose two kernels are sampled,
// normalised Gaussians of a sigma per direction, spanning sizeFactor sigmas.
class GaussianFilterSep : public SeparableFilter2D
{
public:
    // Sigmas held to at least minSigma, the factor to 1..10; both kernels
    // rebuilt. The fields are stored even when a later step fails.
    bool setSigma(float sigmaX, float sigmaY, float factor);
    // One sigma both ways, kernels spanning size (rounded down to even) pixels.
    bool setKernelSize(int size, float sigma);

    // int(sigma x factor) made odd; 3 when that is below 4.
    static int kernelSizeFor(float sigma, float factor);
    // The device passes recompute the weights from the sigmas and the
    // kernel sizes.
    bool apply_horizontal_gpu(GPImagePtr const& input, GPImagePtr const& output) override;
    bool apply_vertical_gpu(GPImagePtr const& input, GPImagePtr const& output) override;
    bool apply_horizontal_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                      GPImagePtr const& output) override;
    bool apply_vertical_masking_gpu(GPImagePtr const& input, GPImagePtr const& mask,
                                    GPImagePtr const& output) override;

    // Every channel of a one-row float kernel of odd width, without alpha.
    static bool fillGaussianKernel(BFImageBuffer& kernel, float sigma);
    // One channel, kernelSizeFor(sigma, factor) wide; no bounds applied.
    static BFImageBufferPtr createGaussianKernel(float sigma, float factor);

    float sigmaX = 0.5f;
    float sigmaY = 0.5f;
    float sizeFactor = 6.0f;
    float const minSigma = 0.25f;
};
