/*
 * Converts each pixel of the clipped area to lightness, chroma and hue and stores the zone's
 * membership for it in a new one-channel image.
 */
#include "ComputeZoneMembership.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"
#include "LCHzone.h"
#include "SingleChannelImage.h"

void ComputeZoneMembership(std::shared_ptr<BFImageBuffer> &result, const LCHzone &zone, const BFImageBuffer &image,
                           const IntRect &area)
{
    // Cleared first, so an early return cannot leave an older result behind.
    result.reset();
    const IntRect r = area.Intersection(image.area);
    if (r.IsEmpty() || image.bytesPerSample != 4 || image.organization.colorChannels < 3 || image.IsPlanar())
        return;
    auto membership = std::make_shared<SingleChannelImage<float>>(r);
    const ColorSpaceConversion &conversion = ColorSpaceConversion::instance();
    const int first = image.organization.ColorStart();
    for (int y = r.top; y < r.bottom; ++y) {
        const float *px = static_cast<const float *>(image(Vector2<int>(r.left, y), first));
        float *out = membership->SampleAt(r.left, y);
        // Each pointer moves by its own image's step, as the source has several samples per pixel.
        for (int x = r.left; x < r.right; ++x, px += image.pixelStep, out += membership->pixelStep) {
            float lightness = 0.0f, chroma = 0.0f, hue = 0.0f;
            // A lightness of 50 goes to the zone as 0.5; hue is passed on unchanged.
            conversion.ProPhotoToLCH(px, lightness, chroma, hue);
            // The zone takes lightness and chroma in hundredths.
            *out = zone.membership(lightness / 100.0f, chroma / 100.0f, hue);
        }
    }
    result = membership;
}
