/*
 * Turns a sigma per direction into a row of Gaussian taps and hands both rows to the base class,
 * which is asked to normalise them.
 */
#include "GaussianFilterRB.h"

#include <algorithm>
#include <cmath>

void GaussianFilterRB::fillGaussian(float* values, int n, float sigma)
{
    const double m = 2.0 * double(sigma * sigma);
    for (int i = 0; i < n; ++i) {
        const double d = double(i - n / 2);
        values[i] = float(std::exp(-(d * d) / m));
    }
}

std::vector<float> GaussianFilterRB::kernelFor(int maxSize, float sigma) const
{
    const float s = sigma > minSigma ? std::min(sigma, maxSigma) : minSigma;
    // Sigma 2 gives 12 | 1 = 13 taps. The cap is odd as well, so the kernel keeps a centre tap:
    // maxSize 8 allows 7.
    int n = int(sizeFactor * s) | 1;
    const int cap = std::max(1, (maxSize % 2) != 0 ? maxSize : maxSize - 1);
    n = std::min(n, cap);
    std::vector<float> kernel(static_cast<size_t>(n));
    fillGaussian(kernel.data(), n, s);
    return kernel;
}

void GaussianFilterRB::setSigma(int maxSize, float sigmaX, float sigmaY)
{
    const std::vector<float> vertical = kernelFor(maxSize, sigmaY);
    const std::vector<float> horizontal = kernelFor(maxSize, sigmaX);
    // Gaussian weights are positive, so normalising cannot fail.
    setKernels(vertical.data(), int(vertical.size()), horizontal.data(), int(horizontal.size()), true);
}
