#pragma once

#include <cstdint>

namespace amplon {

// Parameters of the narrow Gaussian kernels (sigma below 0.5): the 5 x 5
// window of GaussianBlurSmall and the 3-tap windows of the one-direction blurs.
struct SmallGaussianKernel
{
    double sigma = 0.0;
    int32_t radius = 0;
    int32_t size = 0;
    int32_t taps = 0;
    double coefficient = 0.0;  // 1 / (2 sigma^2)

    static SmallGaussianKernel Square(double s) { return SmallGaussianKernel{s, 2, 5, 25, 1.0 / (2.0 * s * s)}; }
    static SmallGaussianKernel ThreeTap(double s) { return SmallGaussianKernel{s, 1, 3, 9, 1.0 / (2.0 * s * s)}; }
};

} // namespace amplon
