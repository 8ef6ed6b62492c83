/*
 * Spreads a float grey image over the three colour samples of a float image and fills its alpha,
 * pixel by pixel. Buffers without a common area return before the format check, so they do not
 * throw.
 */
#include "ExpandGreyToRGB.h"

#include "BFImageBuffer.h"

#include <stdexcept>

void ExpandGreyToRGB(BFImageBuffer const& grey, BFImageBuffer& destination)
{
    IntRect const area = grey.area.Intersection(destination.area);
    if (area.IsEmpty())
        return;
    if (grey.bytesPerSample != 4 || destination.bytesPerSample != 4 || destination.organization.totalChannels < 3)
        throw std::invalid_argument("ExpandGreyToRGB: float grey into float RGB only");
    int const greyChannel = grey.organization.ColorStart();
    bool const greyAlpha = grey.organization.totalChannels >= 2;
    // A second grey sample counts as alpha even when the organisation does not flag it; index 1 is
    // then used.
    int const greyAlphaIndex = grey.organization.hasAlpha ? grey.organization.AlphaIndex() : 1;
    bool const alpha = destination.organization.totalChannels >= 4;
    int const alphaIndex = destination.organization.hasAlpha ? destination.organization.AlphaIndex() : 3;
    // Without an alpha flag the colours start at sample 0, and a fourth sample is still filled as
    // alpha.
    int const start = destination.organization.hasAlpha ? destination.organization.ColorStart() : 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            float const v = *TypedSample<float>(grey, x, y, greyChannel);
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(destination, x, y, start + c) = v;
            if (alpha)
                *TypedSample<float>(destination, x, y, alphaIndex) =
                    greyAlpha ? *TypedSample<float>(grey, x, y, greyAlphaIndex) : 1.0f;
        }
}
