#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "AbortTester.h"
#include "BFImageUtilsMasking.h"
#include "BandedScale.h"
#include "Image.h"
#include "PremultiplyAlpha.h"
#include "RenderException.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// The layer TextureBlend lays over the working buffer before scaling: the
// input (over its own area) with an alpha channel, opaque where it has none.
template <typename T>
std::shared_ptr<Image<T>> TextureLayer(Image<T> const& input, AbortTester& abort)
{
    constexpr int full = SampleTraits<T>::kFullScale;
    PixelOrganization const& in = input.organization;
    PixelOrganization org(in.colorModel, in.colorChannels, true);
    org.alphaMode = in.hasAlpha ? in.alphaMode : 1;
    org.alphaLast = in.hasAlpha ? in.alphaLast : 1;
    int const alpha = org.AlphaIndex(), first = org.ColorStart();
    auto layer = std::make_shared<Image<T>>(org, input.area);
    Image<T>& texture = *layer;
    IntRect const& ia = input.area;
    for (int y = ia.top; y < ia.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* p = input.PixelAt(ia.left, y);
        T* t = texture.PixelAt(ia.left, y);
        for (int x = ia.left; x < ia.right; ++x, p += input.pixelStep, t += texture.pixelStep)
        {
            for (int i = 0; i < in.colorChannels; ++i)
                t[first + i] = p[in.ColorStart() + i];
            t[alpha] = in.hasAlpha ? p[in.AlphaIndex()] : T(full);
        }
    }
    return layer;
}

// Puts the texture back: a plain cubic enlargement of the source (its
// TextureLayer) is laid over the edge-preserving one (the working buffer),
// in proportion to the texture mask, so that grass, hair and fabric keep
// their grain. The layer covers only the source the cubic reads for work's
// area: a whole-source one would outweigh the buffer many times over.
template <typename T>
void TextureBlend(Image<T> const& input, SingleChannelImage<T> const& mask, Image<T>& work, IntRect const& sourceArea,
                  IntRect const& outputArea, AbortTester& abort)
{
    constexpr int full = SampleTraits<T>::kFullScale;
    PixelOrganization const& in = input.organization;
    IntRect reads;
    BFImageUtils::ScaleImageInputAreaDesired(work.area, sourceArea, outputArea, BFImageUtils::Bicubic, reads);
    // The area above stops at the crop, but the cubic's taps reach up to two
    // pixels past it and mirror only at the layer's own edge: the input's
    // real pixels there must be in the layer.
    reads = reads.Expanded(2).Intersection(input.area);
    if (reads.IsEmpty())
        throw RenderException();
    std::shared_ptr<Image<T>> const layer = TextureLayer(Image<T>(BFImageBuffer(input, reads)), abort);
    Image<T> const& texture = *layer;
    PixelOrganization const& org = texture.organization;
    int const alpha = org.AlphaIndex();
    auto check = [&abort] { abort.ThrowIfAbortRequested(); };
    SingleChannelImage<T> maskOut(work.area);
    Image<T> maskTo(maskOut);
    Image<T> const maskFrom(mask);
    BandedScale(maskTo, maskFrom, sourceArea, outputArea, BFImageUtils::Bicubic, 64, check);
    Image<T> top(org, work.area);
    BandedScale(top, texture, sourceArea, outputArea, BFImageUtils::Bicubic, 64, check);

    IntRect const& wa = work.area;
    for (int y = wa.top; y < wa.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T* t = top.PixelAt(wa.left, y);
        T const* m = maskOut.SampleAt(wa.left, y);
        for (int x = wa.left; x < wa.right; ++x, t += top.pixelStep, ++m)
        {
            if (!in.hasAlpha)
            {
                t[alpha] = *m;
                continue;
            }
            float const v = std::is_same_v<T, unsigned char> ? float(*m) / 255.0f * float(t[alpha])
                                                              : float(*m) * (1.0f / 32768.0f) * float(t[alpha]);
            t[alpha] = T(std::clamp(std::trunc(v), 0.0f, float(full)));
        }
    }

    if (work.organization.hasAlpha == false || work.organization.alphaMode != 0)
    {
        for (int y = wa.top; y < wa.bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            BFImageUtils::CompositeFramebuffer(IntRect(wa.left, y, wa.right, y + 1), top, work, work);
        }
        return;
    }
    if (top.organization.alphaMode != 0)
        PremultiplyAlpha(top);
    int const channels = std::min(work.organization.totalChannels, top.organization.totalChannels);
    int const workAlpha = work.organization.AlphaIndex();
    for (int y = wa.top; y < wa.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* t = top.PixelAt(wa.left, y);
        T* w = work.PixelAt(wa.left, y);
        for (int x = wa.left; x < wa.right; ++x, t += top.pixelStep, w += work.pixelStep)
        {
            uint32_t const ta = t[alpha];
            for (int c = 0; c < channels; ++c)
            {
                int const tc = c == workAlpha ? alpha : c;
                uint32_t const wc = w[c];
                uint32_t const over = std::is_same_v<T, unsigned char> ? ta * wc / 255u : (ta * wc) >> 15;
                w[c] = T(std::min<uint32_t>(uint32_t(t[tc]) + wc - over, uint32_t(full)));
            }
        }
    }
}

} // namespace amplon
