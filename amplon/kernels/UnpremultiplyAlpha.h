#pragma once

#include "Image.h"
#include "SampleTraits.h"

namespace amplon {

// Premultiplied colour back to straight colour: each colour sample c of a
// pixel with alpha a > 0 becomes min((c * full + a / 2) / a, full); pixels
// with alpha 0 keep their samples. The image is then marked straight. Nothing
// happens to an image without alpha.
template <typename T>
void UnpremultiplyAlpha(Image<T>& image)
{
    PixelOrganization& org = image.organization;
    if (!org.hasAlpha)
        return;
    IntRect const& r = image.area;
    for (int y = r.top; y < r.bottom; ++y)
    {
        T* p = image.PixelAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep)
        {
            T const a = p[org.AlphaIndex()];
            if (a == T(0))
                continue;
            for (int i = 0; i < org.colorChannels; ++i)
                p[org.ColorStart() + i] = Unpremultiplied(p[org.ColorStart() + i], a);
        }
    }
    org.alphaMode = 1;
}

} // namespace amplon
