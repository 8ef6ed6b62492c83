/*
 * Holds a blur strength, set directly or from a radius but kept within bounds, and applies it to
 * an image area through a Gaussian filter.
 */
#include "MaskBlurSettings.h"

#include "GaussianFilterRB.h"

#include <algorithm>

namespace {

float clampedSigma(float sigma, float low, float high)
{
    // NaN becomes the lower bound.
    return sigma > low ? std::min(sigma, high) : low;
}

} // namespace

void MaskBlurSettings::setKernel(int, float newSigma)
{
    sigma = clampedSigma(newSigma, minimumSigma, maximumSigma);
}

void MaskBlurSettings::setRadius(float radius)
{
    // A radius of 6 gives 2.0; a radius of 12 gives 4.0, held to the default upper bound of 3.5.
    sigma = clampedSigma(radius / 3.0f, minimumSigma, maximumSigma);
}

bool MaskBlurSettings::blur(BFImageBuffer& image, const IntRect& area) const
{
    if (threshold >= sigma)
        return true;
    const BFImageBuffer view(image, area);
    GaussianFilterRB filter;
    filter.setSigma(kMaximumTaps, sigma, sigma);
    return filter.setImages(image, view) && filter.filterImage();
}

bool MaskBlurSettings::blur(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& area) const
{
    // With no blur, destination is left unwritten, not filled from source.
    if (threshold >= sigma)
        return true;
    BFImageBuffer view(destination, area);
    GaussianFilterRB filter;
    filter.setSigma(kMaximumTaps, sigma, sigma);
    return filter.setImages(source, view) && filter.filterImage();
}
