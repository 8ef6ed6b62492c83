#pragma once

#include "SeparableFilterRB.h"

// The Gaussian blur of the row-buffer filters: separable Gaussian kernels of
// at most a given size, computed one output row at a time.
class GaussianFilterRB : public SeparableFilterRB
{
public:
    GaussianFilterRB() = default;

    // Both kernels: each sigma clamped into [minSigma, maxSigma] (NaN to the
    // smallest), int(sizeFactor x sigma) taps made odd and capped at maxSize
    // (made odd, at least 1), normalised to sum 1. cols() is the horizontal
    // size, rows() the vertical one.
    void setSigma(int maxSize, float sigmaX, float sigmaY);
    // values[i] = exp(-(i - n/2)^2 / (2 sigma^2)), not normalised.
    static void fillGaussian(float* values, int n, float sigma);

    const float minSigma = 0.5f;
    const float maxSigma = 9.0f;
    const float sizeFactor = 6.0f;

private:
    std::vector<float> kernelFor(int maxSize, float sigma) const;
};
