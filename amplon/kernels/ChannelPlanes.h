/*
 * Copies interleaved pixels out into separate planes and back. The constructor allocates the
 * planes, Split fills them, the caller processes them through the public member, and Merge writes
 * them into an image. Split and Merge each test the organization of the image they are given, so
 * both images need the same alpha setting; otherwise colour is left multiplied or divided without
 * cause.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "AbortTester.h"
#include "Image.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// One one-channel image per channel of an image over a common area, so that
// blurs and resampling run plane by plane. With premultiply set, splitting a
// straight image with alpha multiplies its colour by alpha (colour planes in
// pixel order, alpha last) and merging divides it out again.
template <typename T>
class ChannelPlanes
{
public:
    // A negative count is taken as zero, which leaves no planes and makes Split and Merge copy
    // nothing.
    ChannelPlanes(int count, IntRect const& planeArea, int premultiplyFlag)
        : area(planeArea), planeCount(std::max(count, 0)), premultiply(premultiplyFlag)
    {
        planes.reserve(size_t(planeCount));
        for (int i = 0; i < planeCount; ++i)
            planes.push_back(std::make_shared<SingleChannelImage<T>>(area));
    }

    // The image must cover all of area, since positions are not clipped here as they are in Merge.
    void Split(Image<T> const& image, AbortTester& abort)
    {
        PixelOrganization const& org = image.organization;
        bool const premultiplying = Premultiplying(org);
        int const n = std::min(planeCount, org.totalChannels);
        for (int y = area.top; y < area.bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            for (int x = area.left; x < area.right; ++x)
            {
                T const* p = image.PixelAt(x, y);
                if (premultiplying)
                {
                    T const a = p[org.AlphaIndex()];
                    // Alpha has the last plane to itself, so colour stops one short: with four
                    // planes, colours fill 0 to 2 and alpha 3, even where alpha comes first in the
                    // pixel.
                    for (int i = 0; i < org.colorChannels && i + 1 < planeCount; ++i)
                        *planes[size_t(i)]->SampleAt(x, y) = T(SampleTraits<T>::Premultiply(p[org.ColorStart() + i], a));
                    *planes[size_t(planeCount - 1)]->SampleAt(x, y) = T(a);
                    continue;
                }
                for (int i = 0; i < n; ++i)
                    *planes[size_t(i)]->SampleAt(x, y) = p[i];
            }
        }
    }

    void Merge(Image<T>& image, AbortTester& abort) const
    {
        PixelOrganization const& org = image.organization;
        bool const dividing = Premultiplying(org);
        // Channels beyond the planes keep their old values in the plain copy.
        int const n = std::min(planeCount, org.totalChannels);
        IntRect const r = image.area.Intersection(area);
        for (int y = r.top; y < r.bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            for (int x = r.left; x < r.right; ++x)
            {
                T* p = image.PixelAt(x, y);
                if (dividing)
                {
                    T const a = *planes[size_t(planeCount - 1)]->SampleAt(x, y);
                    // Zero alpha cannot be divided by, so the whole pixel is cleared, including
                    // any extra channels.
                    if (a == T(0))
                    {
                        std::fill(p, p + org.totalChannels, T(0));
                        continue;
                    }
                    for (int i = 0; i < org.colorChannels && i + 1 < planeCount; ++i)
                        p[org.ColorStart() + i] = Unpremultiplied(*planes[size_t(i)]->SampleAt(x, y), a);
                    p[org.AlphaIndex()] = a;
                    continue;
                }
                for (int i = 0; i < n; ++i)
                    p[i] = *planes[size_t(i)]->SampleAt(x, y);
            }
        }
    }

    // Replacements must still cover area and number at least planeCount, because both loops index
    // by these.
    std::vector<std::shared_ptr<SingleChannelImage<T>>> planes;
    IntRect area;
    int32_t planeCount = 0;
    int32_t premultiply = 0;

private:
    bool Premultiplying(PixelOrganization const& org) const
    {
        // Mode 0 already holds premultiplied colour, so it is copied plainly.
        return org.hasAlpha && org.alphaMode != 0 && premultiply != 0 && planeCount >= 2;
    }
};

} // namespace amplon
