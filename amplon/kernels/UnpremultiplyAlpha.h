#pragma once

#include "Image.h"
#include "SampleTraits.h"

namespace amplon {

// Premultiplied colour back to straight colour in count pixels from p on,
// pixelStep samples apart: each colour sample c of a pixel with alpha a > 0
// becomes min((c * full + a / 2) / a, full); pixels with alpha 0 keep their
// samples. Nothing happens without alpha.
template <typename T>
void UnpremultiplyRow(PixelOrganization const& org, T* p, int64_t pixelStep, int count)
{
    if (!org.hasAlpha)
        return;
    for (int x = 0; x < count; ++x, p += pixelStep)
    {
        T const a = p[org.AlphaIndex()];
        if (a == T(0))
            continue;
        for (int i = 0; i < org.colorChannels; ++i)
            p[org.ColorStart() + i] = Unpremultiplied(p[org.ColorStart() + i], a);
    }
}

// Straight colour to premultiplied in count pixels from p on: each colour
// sample c of a pixel with alpha a becomes Premultiply(c, a). Nothing
// happens without alpha.
template <typename T>
void PremultiplyRow(PixelOrganization const& org, T* p, int64_t pixelStep, int count)
{
    if (!org.hasAlpha)
        return;
    for (int x = 0; x < count; ++x, p += pixelStep)
    {
        T const a = p[org.AlphaIndex()];
        for (int i = 0; i < org.colorChannels; ++i)
            p[org.ColorStart() + i] = T(SampleTraits<T>::Premultiply(p[org.ColorStart() + i], a));
    }
}

// UnpremultiplyRow over the image's area; the image is then marked straight.
template <typename T>
void UnpremultiplyAlpha(Image<T>& image)
{
    PixelOrganization& org = image.organization;
    if (!org.hasAlpha)
        return;
    IntRect const& r = image.area;
    for (int y = r.top; y < r.bottom; ++y)
        UnpremultiplyRow(org, image.PixelAt(r.left, y), image.pixelStep, r.Width());
    org.alphaMode = 1;
}

} // namespace amplon
