#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

// The Gaussian softening of a generated mask: the blur task derives the
// sigma from the mask's feather radius and blurs the mask tile in place.
struct MaskBlurSettings
{
    // A sigma at or below it means no blur.
    float threshold = 0.3f;
    float minimumSigma = 0.0f;
    float maximumSigma = 3.5f;
    // Standard deviation of the Gaussian, in pixels.
    float sigma = 1.0f;

    // The size plays no part in the blur.
    void setKernel(int size, float sigma);
    void setRadius(float radius);
    // Blurs area of image in place with a kernel of at most 21 taps; true
    // without doing anything when the sigma does not exceed the threshold.
    bool blur(BFImageBuffer& image, const IntRect& area) const;
    // The same from source into the area of destination, reading only the
    // source, so that strips of one mask can be blurred side by side.
    bool blur(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& area) const;

    static constexpr int kMaximumTaps = 21;
};
