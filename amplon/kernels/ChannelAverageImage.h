#pragma once

#include <algorithm>

#include "AbortTester.h"
#include "Image.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// The mean of the colour channels over average's area; premultiplied colour
// is divided by its alpha fraction first (not when alpha is 0). Truncated,
// limited to full scale.
template <typename T>
void ChannelAverageImage(Image<T> const& image, SingleChannelImage<T>& average, AbortTester& abort)
{
    PixelOrganization const& org = image.organization;
    int const n = org.colorChannels;
    bool const premultiplied = org.hasAlpha && org.alphaMode == 0;
    IntRect const& r = average.area;
    float const full = float(SampleTraits<T>::kFullScale);
    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* p = image.PixelAt(r.left, y);
        T* out = average.SampleAt(r.left, y);
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep, out += average.pixelStep)
        {
            float S = 0.0f;
            for (int i = 0; i < n; ++i)
                S += float(p[org.ColorStart() + i]);
            float value = S / float(std::max(n, 1));
            if (premultiplied)
            {
                float const t = float(p[org.AlphaIndex()]) / full;
                if (t != 0.0f)
                    value = S / (t * float(n));
            }
            if constexpr (SampleTraits<T>::kInteger)
                *out = static_cast<T>(std::clamp(std::trunc(value), 0.0f, full));
            else
                *out = value;
        }
    }
}

} // namespace amplon
