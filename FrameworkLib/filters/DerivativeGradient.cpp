/*
 * Builds a zero-sum derivative kernel from a Gaussian and runs it along rows and columns to get a
 * gradient magnitude. The gradient image holds the squared horizontal response between the two
 * passes, so it must not share memory with luminance, which the second pass still reads.
 */
#include "DerivativeGradient.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int mirroredInto(int p, int first, int end)
{
    // For the range 0 to 10, -2 becomes 2 and 11 becomes 7. The final clamp covers areas so small
    // that a reflected position still falls outside.
    if (p < first)
        p = 2 * first - p;
    if (p >= end)
        p = 2 * (end - 1) - p;
    return std::min(std::max(p, first), end - 1);
}

}  // namespace

BFImageBufferPtr derivativeKernel(BFImageBuffer const& gaussian)
{
    int const n = gaussian.Width();
    if (n < 1 || gaussian.bytesPerSample != 4)
        return nullptr;
    auto kernel = std::make_shared<BFImageBuffer>(gaussian.organization, gaussian.area, 4);
    float const* g = TypedSample<float>(gaussian, gaussian.area.left, gaussian.area.top, 0);
    float* d = TypedSample<float>(*kernel, kernel->area.left, kernel->area.top, 0);
    int const step = int(gaussian.pixelStep);
    // The first entry stays 0, having no left neighbour. A kernel of 0.2, 0.5, 0.3 gives 0, 0.3,
    // -0.2, and subtracting the mean of 0.033 brings the sum to 0, so flat areas yield no
    // gradient.
    std::vector<float> values(size_t(n), 0.0f);
    for (int i = 1; i < n; ++i)
        values[size_t(i)] = g[i * step] - g[(i - 1) * step];
    float mean = 0.0f;
    for (float v : values)
        mean += v;
    mean /= float(n);
    for (int i = 0; i < n; ++i)
        d[i * kernel->pixelStep] = values[size_t(i)] - mean;
    return kernel;
}

bool gradientMagnitude(BFImageBuffer const& luminance, BFImageBuffer const& kernel, IntRect const& area,
                       float codesPerStop, BFImageBuffer& gradient, int threads)
{
    if (!area.EnclosedBy(luminance.area) || !area.EnclosedBy(gradient.area) || kernel.bytesPerSample != 4)
        return false;
    int const n = kernel.Width(), h = n / 2;
    std::vector<float> K(size_t(std::max(n, 0)));
    for (int k = 0; k < n; ++k)
        K[size_t(k)] = *TypedSample<float>(kernel, kernel.area.left + k, kernel.area.top, 0);
    float const scale = float(n) / codesPerStop;
    auto L = [&](int x, int y) { return *TypedSample<float>(luminance, x, y, 0); };
    // Horizontal squares first, then the vertical response and the root.
#pragma omp parallel for schedule(static) num_threads(std::max(threads, 1))
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float s = 0.0f;
            for (int k = 0; k < n; ++k)
                s += L(mirroredInto(x - h + k, area.left, area.right), y) * K[size_t(k)];
            *TypedSample<float>(gradient, x, y, 0) = s * s;
        }
#pragma omp parallel for schedule(static) num_threads(std::max(threads, 1))
    // This pass starts only after the first loop has finished on all threads, and each thread
    // works on its own columns.
    for (int x = area.left; x < area.right; ++x)
        for (int y = area.top; y < area.bottom; ++y)
        {
            float s = 0.0f;
            for (int k = 0; k < n; ++k)
                s += L(x, mirroredInto(y - h + k, area.top, area.bottom)) * K[size_t(k)];
            float& g = *TypedSample<float>(gradient, x, y, 0);
            g = std::sqrt(g + s * s) * scale;
        }
    return true;
}
