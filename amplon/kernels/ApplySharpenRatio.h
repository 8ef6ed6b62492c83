#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Image.h"
#include "ProgressUpdateSink.h"
#include "RoundedSamples.h"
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
    auto ratioOf = [amount](float Lv, float Bv) {
        float const l = Lv - Bv;
        float const d = std::fabs(l);
        float w = 1.0f;
        if (!(d > 0.19607843f))
        {
            float const m = (d + 0.19607843f) / 0.39215687f;
            w = (3.0f - 2.0f * m) * m * m;
        }
        return Lv == 0.0f ? 1.0f : ((((l * amount) + Lv) - Lv) * w + Lv) / Lv;
    };
    // Packed colour without alpha: the ratios spread over the row's samples,
    // then one vector loop for the products.
    bool const rows = SampleTraits<T>::kInteger && !org.hasAlpha && image.pixelStep == org.colorChannels &&
                      image.channelStep == 1;
    std::vector<float> factors(rows ? size_t(std::max(area.Width(), 0)) * size_t(org.colorChannels) : 0);
    for (int y = area.top; y < area.bottom; ++y)
    {
        T* p = image.PixelAt(area.left, y);
        T const* Lrow = luminance.SampleAt(area.left, y);
        T const* Brow = blurred.SampleAt(area.left, y);
        if constexpr (SampleTraits<T>::kInteger)
        {
            if (rows)
            {
                int const n = org.colorChannels;
                float* f = factors.data();
                for (int x = area.left; x < area.right; ++x, Lrow += luminance.pixelStep, Brow += blurred.pixelStep)
                {
                    float const ratio = ratioOf(float(*Lrow), float(*Brow));
                    for (int i = 0; i < n; ++i)
                        *f++ = ratio;
                }
                RoundedSamples::Scale(p, factors.data(), int64_t(factors.size()));
                continue;
            }
        }
        for (int x = area.left; x < area.right; ++x, p += image.pixelStep, Lrow += luminance.pixelStep, Brow += blurred.pixelStep)
        {
            float const ratio = ratioOf(float(*Lrow), float(*Brow));
            for (int i = 0; i < org.colorChannels; ++i)
            {
                T& c = p[org.ColorStart() + i];
                c = SampleTraits<T>::FromFloat(float(c) * ratio);
            }
        }
    }
}

} // namespace amplon
