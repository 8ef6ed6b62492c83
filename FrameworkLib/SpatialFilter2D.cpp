/*
 * Sets up what the neighbourhood filters share: it checks and stores the images, finds the area
 * whose windows need no border handling, and turns the kernel into lists of offsets and weights.
 * setImages uses the kernel size for the mask check and the inner area, so the kernel must be set
 * before it.
 */
#include "SpatialFilter2D.h"

#include <cmath>
#include <numeric>

bool SpatialFilter2D::setImages(BFImageBufferPtr input, BFImageBufferPtr output, IntRect const& area)
{
    if (!input || !output)
        return false;
    IntRect const processing = area.IsEmpty() ? output->area : area;
    if (!processing.EnclosedBy(output->area) || !output->area.EnclosedBy(input->area))
        return false;
    if (mskImg)
    {
        int const half = std::max(kernelWidth, kernelHeight) / 2;
        IntRect const needed = processing.Expanded(half).Intersection(input->area);
        if (mskImg->organization.totalChannels != 1 || !needed.EnclosedBy(mskImg->area))
            return false;
    }
    // Assigned only after every check has passed, so a refused call leaves the earlier images and
    // areas in place.
    inImg = input;
    outImg = output;
    inArea = input->area;
    outArea = output->area;
    processingArea = processing;
    return computeInnerArea(false);
}

bool SpatialFilter2D::computeInnerArea(bool)
{
    if (!inImg)
        return false;
    int const hx = kernelWidth / 2;
    int const hy = kernelHeight / 2;
    // Growing by half the window, clipping to what can be read and shrinking again leaves the
    // pixels whose whole window is available. With hx = 2 and a processing area covering an input
    // from 0 to 100, grown stays 0 to 100 and inner becomes 2 to 98.
    IntRect grown = processingArea.Expanded(hx, hy).Intersection(inImg->area);
    if (mskImg)
        grown = grown.Intersection(mskImg->area);
    IntRect inner(grown.left + hx, grown.top + hy, grown.right - hx, grown.bottom - hy);
    if (inner.IsEmpty() || processingArea.IsEmpty())
        inner = IntRect();
    innerArea = inner;
    needsBorderPass = !(innerArea == processingArea);
    return true;
}

bool SpatialFilter2D::buildTaps(BFImageBuffer const& image)
{
    tapOffsets.clear();
    tapWeights.clear();
    tapCount = 0;
    if (kernel.empty() || size_t(kernelWidth) * size_t(kernelHeight) != kernel.size())
        return false;
    for (int j = 0; j < kernelHeight; ++j)
        for (int i = 0; i < kernelWidth; ++i)
        {
            float const weight = kernel[size_t(j) * size_t(kernelWidth) + size_t(i)];
            if (weight == 0.0f)
                continue;
            // Offsets count from the centre pixel in the steps of this image, so the taps fit only
            // buffers with the same steps.
            tapOffsets.push_back(int64_t(j - kernelHeight / 2) * image.rowStep +
                                 int64_t(i - kernelWidth / 2) * image.pixelStep);
            tapWeights.push_back(weight);
        }
    tapCount = int(tapWeights.size());
    return true;
}

bool SpatialFilter2D::setKernelArray(std::vector<float> const& values, int height, int width, bool normalise)
{
    // Setting the lowest bit makes an even side odd, 4 becoming 5, so that the window has a
    // centre. The number of values is compared with these adjusted sides; otherwise the kernel
    // stays all zero.
    kernelHeight = std::max(height, 1) | 1;
    kernelWidth = std::max(width, 1) | 1;
    size_t const n = size_t(kernelHeight) * size_t(kernelWidth);
    kernel.assign(n, 0.0f);
    if (values.size() == n)
        kernel = values;
    if (normalise)
    {
        float const sum = std::accumulate(kernel.begin(), kernel.end(), 0.0f);
        // A kernel whose entries cancel out is left undivided.
        if (sum != 0.0f)
            for (float& v : kernel)
                v /= sum;
    }
    return true;
}

bool SpatialFilter2D::setDiscKernel(bool normalise, float radius)
{
    // Radius 1.5 gives trunc(4.0) = 4, made 5; the inner 3 x 3 becomes ones (its corners are 1.41
    // away) and the outer ring, at distance 2 or more, stays zero.
    int const side = std::max(int(2.0f * radius + 1.0f), 3) | 1;
    int const c = side / 2;
    std::vector<float> values(size_t(side) * size_t(side), 0.0f);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            if (std::sqrt(float((i - c) * (i - c) + (j - c) * (j - c))) <= radius)
                values[size_t(j) * size_t(side) + size_t(i)] = 1.0f;
    return setKernelArray(values, side, side, normalise);
}
