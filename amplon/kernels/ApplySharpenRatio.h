#pragma once

#include <cmath>

#include "Image.h"
#include "ProgressUpdateSink.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// The per-pixel step of the luminance sharpening: the luminance difference
// l = L - B, weighted by a soft threshold (full weight above 50/255, a
// smoothstep below; in sample units, so on integer samples it only bites at
// l = 0), becomes a ratio that scales every colour channel alike. A black
// pixel (L = 0) is left alone; alpha is not changed.
template <typename T>
void ApplySharpenRatio(Image<T>& image, SingleChannelImage<T> const& luminance, SingleChannelImage<T> const& blurred,
                       IntRect const& area, ProgressUpdateSink& /*progress*/, float amount)
{
    PixelOrganization const& org = image.organization;
    if (org.colorChannels < 1)
        return;
    for (int y = area.top; y < area.bottom; ++y)
    {
        T* p = image.PixelAt(area.left, y);
        T const* Lrow = luminance.SampleAt(area.left, y);
        T const* Brow = blurred.SampleAt(area.left, y);
        for (int x = area.left; x < area.right; ++x, p += image.pixelStep, Lrow += luminance.pixelStep, Brow += blurred.pixelStep)
        {
            float const Lv = float(*Lrow);
            float const l = Lv - float(*Brow);
            float const d = std::fabs(l);
            float w = 1.0f;
            if (!(d > 0.19607843f))
            {
                float const m = (d + 0.19607843f) / 0.39215687f;
                w = (3.0f - 2.0f * m) * m * m;
            }
            float const ratio = Lv == 0.0f ? 1.0f : ((((l * amount) + Lv) - Lv) * w + Lv) / Lv;
            for (int i = 0; i < org.colorChannels; ++i)
            {
                T& c = p[org.ColorStart() + i];
                c = SampleTraits<T>::FromFloat(float(c) * ratio);
            }
        }
    }
}

} // namespace amplon
