/*
 * Builds Gaussian, line and box kernels, hands each to replaceKernel and keeps the shape
 * parameters of the Gaussian and line forms.
 */
#include "MorphologyFilterRB.h"

#include <algorithm>
#include <cmath>

// Picks the side n and returns n by n ones, which the callers overwrite when n is above 1. A sigma
// of 2 gives 12 | 1 = 13; a NaN sigma gives a single 1. The cap keeps the conversion to int in
// range.
std::vector<float> MorphologyFilterRB::gaussian(float sigma, int& n) const
{
    n = sigma > 0.0f ? int(std::min(6.0f * sigma, 1e6f)) | 1 : 1;
    return std::vector<float>(size_t(n) * size_t(n), 1.0f);
}

void MorphologyFilterRB::setGaussian(float sigma)
{
    int n = 1;
    std::vector<float> kernel = gaussian(sigma, n);
    if (n > 1) {
        const float divisor = 2.0f * sigma * sigma;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = float(x - n / 2);
                const float dy = float(y - n / 2);
                kernel[size_t(y * n + x)] = std::exp(-(dx * dx + dy * dy) / divisor);
            }
    }
    m_shapeParameter = sigma;
    replaceKernel(kernel.data(), n, n, false);
}

// length does not shape the kernel; it is only stored, raised to at least 0.01.
void MorphologyFilterRB::setNormalizedGaussian(float sigma, float length)
{
    int n = 1;
    std::vector<float> kernel = gaussian(sigma, n);
    if (n > 1) {
        const float q = float(1.0 / (2.0 * double(sigma) * double(sigma)));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float dx = float(x - n / 2);
                const float dy = float(y - n / 2);
                kernel[size_t(y * n + x)] = std::exp(-dy * dy * q - dx * dx * q);
            }
    }
    m_shapeParameter = sigma;
    m_lengthParameter = std::max(0.01f, length);
    replaceKernel(kernel.data(), n, n, true);
}

bool MorphologyFilterRB::setLine(float angle, float length)
{
    // The negated comparison refuses a NaN length as well.
    if (!(length > 0.0f) || !std::isfinite(angle))
        return false;
    const float radians = angle * 3.1415927f / 180.0f;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    const float reach = std::min(length, 1e6f);
    const int rows = int(std::fabs(s) * reach) | 1;
    const int cols = int(std::fabs(c) * reach) | 1;
    std::vector<float> kernel(size_t(rows) * size_t(cols));
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            const float y = float(r - rows / 2);
            const float x = float(k - cols / 2);
            const float along = x * c - y * s;
            kernel[size_t(r * cols + k)] =
                std::fabs(x * s - y * c) < length * 0.5f ? std::exp(-along * along * 0.5f * 0.25f) : 0.0f;
        }
    if (!replaceKernel(kernel.data(), rows, cols, true))
        return false;
    // Stored only once the kernel has been accepted, so a refusal leaves the old parameters in
    // place.
    m_shapeParameter = angle;
    m_lengthParameter = std::max(0.01f, length);
    return true;
}

// A width of 4 and a height of 0 give one row of five weights of 0.2.
void MorphologyFilterRB::setBox(int width, int height)
{
    const int rows = height > 0 ? height | 1 : 1;
    const int cols = width > 0 ? width | 1 : 1;
    const std::vector<float> kernel(size_t(rows) * size_t(cols), 1.0f / float(rows * cols));
    replaceKernel(kernel.data(), rows, cols, false);
}
