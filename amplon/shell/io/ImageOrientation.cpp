/*
 * Rotates by pulling: for each pixel of the new buffer it works out the source pixel and copies
 * its bytes, whatever the sample depth.
 */
#include "ImageOrientation.h"

#include <cstring>

namespace amplon {

bool ImageOrientation::IsAppliedRotation(int orientation)
{
    return orientation == 3 || orientation == 6 || orientation == 8;
}

std::shared_ptr<BFImageBuffer> ImageOrientation::Apply(std::shared_ptr<BFImageBuffer> const& image, int orientation)
{
    if (!IsAppliedRotation(orientation))
        return image;
    int const w = image->Width(), h = image->Height();
    bool const swap = orientation != 3;
    // The quarter turns swap the sides, and the new area starts at 0, 0 wherever the old one lay.
    IntRect const area(0, 0, swap ? h : w, swap ? w : h);
    auto out = std::make_shared<BFImageBuffer>(image->organization, area, image->bytesPerSample);
    size_t const pixelBytes = size_t(image->pixelStride);
    auto const* src = static_cast<unsigned char const*>(image->data);
    auto* dst = static_cast<unsigned char*>(out->data);
    for (int y = 0; y < area.bottom; ++y)
    {
        unsigned char* row = dst + int64_t(y) * out->rowStride;
        for (int x = 0; x < area.right; ++x)
        {
            int sx, sy;
            if (orientation == 3)
            {
                sx = w - 1 - x;
                sy = h - 1 - y;
            }
            else if (orientation == 6)
            {
                // With w = 3 and h = 2 the output is 2 wide and 3 high, and its first pixel comes
                // from (0, 1), the bottom left.
                sx = y;
                sy = h - 1 - x;
            }
            else
            {
                // For the same image the first pixel comes from (2, 0), the top right.
                sx = w - 1 - y;
                sy = x;
            }
            std::memcpy(row + size_t(x) * pixelBytes, src + int64_t(sy) * image->rowStride + int64_t(sx) * int64_t(pixelBytes),
                        pixelBytes);
        }
    }
    return out;
}

} // namespace amplon
