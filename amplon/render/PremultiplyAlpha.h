#pragma once

#include "Image.h"
#include "SampleTraits.h"

namespace amplon {

// Straight colour to colour times alpha: (c a + 127) / 255 for 8-bit
// samples, (c a + 16384) >> 15 for 16-bit; the image is then marked
// premultiplied. Nothing happens to an image without alpha.
template <typename T>
void PremultiplyAlpha(Image<T>& image)
{
    PixelOrganization& org = image.organization;
    if (!org.hasAlpha)
        return;
    IntRect const& r = image.area;
    int const alpha = org.AlphaIndex(), first = org.ColorStart();
    for (int y = r.top; y < r.bottom; ++y)
    {
        T* p = image.PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep)
            for (int i = 0; i < org.colorChannels; ++i)
                p[first + i] = T(SampleTraits<T>::Premultiply(p[first + i], p[alpha]));
    }
    org.alphaMode = 0;
}

} // namespace amplon
