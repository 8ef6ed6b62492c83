/*
 * Walks the pixels common to output and top, and for each either copies top or mixes it with
 * bottom by a weight taken from the mask and the opacity. The unusual flags and layouts are
 * refused before any pixel is written, and output pixels outside top are left as they were.
 */
#include "CompositeWithMask.h"

#include "BFImageBuffer.h"

#include <stdexcept>

namespace {

const float *FloatAt(const BFImageBuffer &b, int x, int y)
{
    return static_cast<const float *>(b(Vector2<int>(x, y), 0));
}

} // namespace

void CompositeWithMask(const BFImageBuffer &top, const BFImageBuffer &bottom, const BFImageBuffer &mask,
                       const IntRect &area, int flagA, int flagB, float opacity, BFImageBuffer &output)
{
    if (flagA != 1 || flagB != 0)
        throw std::invalid_argument("CompositeWithMask: unsupported options");
    const int samples = output.organization.totalChannels;
    if (top.bytesPerSample != 4 || bottom.bytesPerSample != 4 || output.bytesPerSample != 4 || mask.bytesPerSample != 2
        || top.organization.totalChannels != samples || bottom.organization.totalChannels != samples
        || output.IsPlanar() || top.IsPlanar() || bottom.IsPlanar())
        throw std::invalid_argument("CompositeWithMask: unsupported images");
    const IntRect r = output.area.Intersection(top.area);
    // Written as a negation so that a NaN opacity also counts as full opacity outside the area.
    const bool plainOutside = !(opacity < 0.999999f);
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
            const bool hasBottom = x >= bottom.area.left && x < bottom.area.right && y >= bottom.area.top
                                   && y < bottom.area.bottom;
            const float *t = FloatAt(top, x, y);
            float *o = const_cast<float *>(FloatAt(output, x, y));
            if (!hasBottom || (!inside && plainOutside)) {
                // When output is top itself the pixel is already in place.
                if (o != t)
                    for (int c = 0; c < samples; ++c)
                        o[c * output.channelStep] = t[c * top.channelStep];
                continue;
            }
            float weight = opacity;
            if (inside) {
                const bool inMask = x >= mask.area.left && x < mask.area.right && y >= mask.area.top
                                    && y < mask.area.bottom;
                // Inside the area but beyond the mask's edge the mask counts as 0, so bottom shows
                // alone.
                const float m = inMask ? float(*static_cast<const unsigned short *>(mask(Vector2<int>(x, y), 0)))
                                       : 0.0f;
                // 32768 is full coverage: a mask of 16384 at opacity 0.5 gives 0.25, so top 1.0
                // over bottom 0.2 becomes 0.4.
                weight = m / 32768.0f * opacity;
            }
            const float *b = FloatAt(bottom, x, y);
            for (int c = 0; c < samples; ++c) {
                // Both inputs are read before the write, which keeps the mix right when output and
                // top share memory.
                const float tv = t[c * top.channelStep];
                const float bv = b[c * bottom.channelStep];
                o[c * output.channelStep] = bv + (tv - bv) * weight;
            }
        }
    }
}
