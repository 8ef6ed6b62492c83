/*
 * Clips the area to the image and writes the same samples to each pixel left, advancing by
 * pixelStep between pixels and channelStep between samples.
 */
#include "FillWithPixel.h"

#include "BFImageBuffer.h"

#include <stdexcept>

void FillWithPixel(BFImageBuffer &image, const float *pixel, const IntRect &area)
{
    // Planar images are refused as well as other sample sizes.
    if (image.bytesPerSample != 4 || image.IsPlanar())
        throw std::invalid_argument("FillWithPixel: float images only");
    const IntRect r = area.Intersection(image.area);
    const int samples = image.organization.totalChannels;
    for (int y = r.top; y < r.bottom; ++y) {
        auto *px = static_cast<float *>(image(Vector2<int>(r.left, y), 0));
        for (int x = r.left; x < r.right; ++x, px += image.pixelStep)
            for (int c = 0; c < samples; ++c)
                px[c * image.channelStep] = pixel[c];
    }
}
