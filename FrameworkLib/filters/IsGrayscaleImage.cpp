/*
 * Tells whether an image is grey by comparing each pixel's channels with its first one as floats,
 * up to the first difference.
 */
#include "IsGrayscaleImage.h"

#include "BFImageBuffer.h"

namespace {

float SampleAsFloat(BFImageBuffer const& image, int x, int y, int c)
{
    void const* p = image(Vector2<int>(x, y), c);
    // Integers of 8 and 16 bits convert to float exactly, so neighbouring values stay different.
    switch (image.bytesPerSample)
    {
    case 1:
        return float(*static_cast<unsigned char const*>(p));
    case 2:
        return float(*static_cast<unsigned short const*>(p));
    default:
        return *static_cast<float const*>(p);
    }
}

}  // namespace

bool IsGrayscaleImage(BFImageBuffer const& image)
{
    int const samples = image.organization.totalChannels;
    // One channel or no pixels counts as grey, whatever the sample size.
    if (samples <= 1 || image.area.IsEmpty())
        return true;
    if (image.bytesPerSample != 1 && image.bytesPerSample != 2 && image.bytesPerSample != 4)
        return false;
    IntRect const r = image.area;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            // A NaN differs even from another NaN, so such a pixel is not grey.
            float const first = SampleAsFloat(image, x, y, 0);
            for (int c = 1; c < samples; ++c)
                if (SampleAsFloat(image, x, y, c) != first)
                    return false;
        }
    return true;
}
