/*
 * Mixes two float images of one layout into a third, weighting each pixel by a 16-bit mask and an
 * opacity. blendThroughMask checks the formats, reduces the mask to a rectangle inside the
 * destination and walks the rows from top to bottom, while Blender does the work on spans and
 * pixels. Each destination pixel is handled once and depends only on the upper and lower pixels at
 * its own position, which is why the destination may be the upper image.
 */
#include "FilmSimulatorBlend.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace FilmSimulatorUtils
{

namespace
{

// Holds references only, so the three images must outlive it. Coordinates are image coordinates
// and are not checked here; blendThroughMask has already made sure that both inputs cover the
// destination.
class Blender
{
public:
    Blender(BFImageBuffer const& upper, BFImageBuffer const& lower, BFImageBuffer& destination, int channels)
        : m_upper(upper), m_lower(lower), m_destination(destination), m_channels(channels)
    {
    }

    // Columns [x0, x1) of row y from one image, as whole pixels.
    void copyRow(BFImageBuffer const& from, int y, int x0, int x1)
    {
        // Spans are empty when the mask rectangle touches the left or right edge of the
        // destination.
        if (x1 <= x0)
            return;
        float const* in = TypedSample<float>(from, x0, y, 0);
        float* out = TypedSample<float>(m_destination, x0, y, 0);
        // The same address means that the destination is this image, so the pixels are already in
        // place.
        if (in == out)
            return;
        // One block move is valid only if pixels follow each other without gaps and channels are
        // adjacent in both images; otherwise the loop below follows each image's own steps.
        if (from.pixelStep == m_channels && m_destination.pixelStep == m_channels && from.channelStep == 1 &&
            m_destination.channelStep == 1)
        {
            std::memmove(out, in, size_t(x1 - x0) * size_t(m_channels) * sizeof(float));
            return;
        }
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < m_channels; ++c)
                TypedSample<float>(m_destination, x, y, c)[0] = TypedSample<float>(from, x, y, c)[0];
    }

    void blendRow(int y, int x0, int x1, float w)
    {
        for (int x = x0; x < x1; ++x)
            blendPixel(x, y, w);
    }

    void blendPixel(int x, int y, float w)
    {
        float const* u = TypedSample<float>(m_upper, x, y, 0);
        float const* l = TypedSample<float>(m_lower, x, y, 0);
        float* d = TypedSample<float>(m_destination, x, y, 0);
        for (int c = 0; c < m_channels; ++c)
        {
            // Both samples are read before the write, so the result holds even when d and u are
            // the same memory.
            float const lo = l[c * m_lower.channelStep];
            float const hi = u[c * m_upper.channelStep];
            d[c * m_destination.channelStep] = lo + (hi - lo) * w;
        }
    }

    // The rule for pixels without mask samples.
    void outside(int y, int x0, int x1, bool full, float opacity)
    {
        // Weight 0 is a plain copy of lower. A weight of practically 1 copies upper, which costs
        // nothing when the destination is upper.
        if (!full)
            copyRow(m_lower, y, x0, x1);
        else if (opacity >= 0.999999f)
            copyRow(m_upper, y, x0, x1);
        else
            blendRow(y, x0, x1, opacity);
    }

private:
    BFImageBuffer const& m_upper;
    BFImageBuffer const& m_lower;
    BFImageBuffer& m_destination;
    int m_channels;
};

bool sameLayout(BFImageBuffer const& image, BFImageBuffer const& destination)
{
    // The area test guarantees that every destination coordinate can be read from this image.
    return image.data != nullptr && image.bytesPerSample == 4 && !image.IsPlanar() &&
           image.organization.totalChannels == destination.organization.totalChannels &&
           destination.area.EnclosedBy(image.area);
}

}  // namespace

void blendThroughMask(BFImageBuffer const& upper,
                      BFImageBuffer const& lower,
                      BFImageBuffer const* mask,
                      IntRect const& area,
                      bool outsideFull,
                      float opacity,
                      BFImageBuffer& destination)
{
    IntRect const r = destination.area;
    int const colorChannels = destination.organization.colorChannels;
    if (r.IsEmpty() || destination.data == nullptr || destination.bytesPerSample != 4 || destination.IsPlanar() ||
        (colorChannels != 1 && colorChannels != 3))
        return;
    if (!sameLayout(upper, destination) || !sameLayout(lower, destination))
        return;
    int const channels = destination.organization.totalChannels;

    // An empty rectangle at the top left corner stands for "no mask": the first two row loops then
    // do nothing and the last one covers every row.
    IntRect m(r.left, r.top, r.left, r.top);
    bool const useMask = mask != nullptr && mask->data != nullptr && mask->bytesPerSample == 2 &&
                         mask->organization.totalChannels == 1 && !mask->IsPlanar();
    if (useMask)
    {
        IntRect const inside = r.Intersection(mask->area).Intersection(area);
        if (!inside.IsEmpty())
            m = inside;
    }

    Blender blender(upper, lower, destination, channels);
    for (int y = r.top; y < m.top; ++y)
        blender.outside(y, r.left, r.right, outsideFull, opacity);
    for (int y = m.top; y < m.bottom; ++y)
    {
        blender.outside(y, r.left, m.left, outsideFull, opacity);
        // The pointer starts at column m.left, so the index below is relative to that column.
        uint16_t const* samples = TypedSample<uint16_t>(*mask, m.left, y, 0);
        for (int x = m.left; x < m.right; ++x)
        {
            // Samples above full scale count as full.
            float const sample = std::min(float(samples[int64_t(x - m.left) * mask->pixelStep]), 32768.0f);
            // A sample of 16384 at opacity 0.5 gives the weight 0.5 x 0.5 = 0.25.
            blender.blendPixel(x, y, sample / 32768.0f * opacity);
        }
        blender.outside(y, m.right, r.right, outsideFull, opacity);
    }
    for (int y = std::max(m.bottom, r.top); y < r.bottom; ++y)
        blender.outside(y, r.left, r.right, outsideFull, opacity);
}

}  // namespace FilmSimulatorUtils
