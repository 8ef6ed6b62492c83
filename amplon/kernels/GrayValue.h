#pragma once

#include <cstdint>
#include <type_traits>

#include "ColorModel.h"
#include "PixelOrganization.h"
#include "SampleTraits.h"

namespace amplon {

// Grey value of one pixel whose samples start at p, by its colour model:
// RGB weighted 0.299 / 0.587 / 0.114 (for integer samples 9798 / 19234 / 3736
// in 15-bit fixed point), CMYK-like model 2 weighted by its fourth sample,
// models 1 and 3 one colour sample, grey and duotone the first sample, any
// other model 0. Alpha standing first is skipped where the model reads
// colour by position.
template <typename T>
T GrayValue(PixelOrganization const& org, T const* p)
{
    int const c = (org.hasAlpha && org.alphaLast == 0) ? 1 : 0;
    switch (int(org.colorModel))
    {
    case 0:
    case 2:
        if constexpr (std::is_same_v<T, float>)
        {
            float const g = (0.299f * p[c] + 0.587f * p[c + 1]) + 0.114f * p[c + 2];
            return org.colorModel == 0 ? g : g * p[c + 3];
        }
        else
        {
            uint32_t r = p[c], gr = p[c + 1], b = p[c + 2];
            if (org.colorModel == 2)
            {
                uint32_t const k = p[c + 3];
                uint32_t const full = uint32_t(SampleTraits<T>::kFullScale);
                r = r * k / full;
                gr = gr * k / full;
                b = b * k / full;
            }
            return static_cast<T>((9798u * r + 19234u * gr + 3736u * b + 16384u) >> 15);
        }
    case 1:
        return p[c + 2];
    case 3:
        return p[c];
    case ColorModelGray:
    case ColorModelDuotone:
        return p[0];
    default:
        return T(0);
    }
}

} // namespace amplon
