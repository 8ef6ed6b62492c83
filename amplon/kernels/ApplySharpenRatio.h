/*
 * Scales the colour of the pixels in area by one factor each, computed from the luminance and the
 * blurred luminance at the same place, so a pixel's channels keep their proportions apart from
 * rounding and limiting. Packed integer images without alpha first fill a row of factors and
 * multiply the row in one call; others, floats among them, go pixel by pixel. The image and both
 * luminance planes must cover area.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "Image.h"
#include "ProgressUpdateSink.h"
#include "RoundedSamples.h"
#include "SampleTraits.h"
#include "SharpenRatioRow.h"
#include "SingleChannelImage.h"

namespace amplon {

// The per-pixel step of the luminance sharpening: the ratio of
// SharpenRatioRow scales every colour channel alike; alpha is not changed.
template <typename T>
void ApplySharpenRatio(Image<T>& image, SingleChannelImage<T> const& luminance, SingleChannelImage<T> const& blurred,
                       IntRect const& area, ProgressUpdateSink& /*progress*/, float amount)
{
    PixelOrganization const& org = image.organization;
    if (org.colorChannels < 1)
        return;
    auto ratioOf = [amount](float Lv, float Bv) { return SharpenRatioRow::Ratio(Lv, Bv, amount); };
    // Packed colour without alpha: the ratios spread over the row's samples,
    // then one vector loop for the products.
    bool const rows = SampleTraits<T>::kInteger && !org.hasAlpha && image.pixelStep == org.colorChannels &&
                      image.channelStep == 1;
    // One factor per sample, not per pixel: 100 pixels of three channels need 300. The buffer is
    // refilled for each row and stays empty when the row path is not taken.
    std::vector<float> factors(rows ? size_t(std::max(area.Width(), 0)) * size_t(org.colorChannels) : 0);
    // Ratios gets bare pointers and no step, so both planes must hold consecutive values;
    // otherwise the ratios are taken one pixel at a time.
    bool const planes = rows && luminance.pixelStep == 1 && blurred.pixelStep == 1;
    std::vector<float> ratios(planes ? size_t(std::max(area.Width(), 0)) : 0);
    for (int y = area.top; y < area.bottom; ++y)
    {
        T* p = image.PixelAt(area.left, y);
        T const* Lrow = luminance.SampleAt(area.left, y);
        T const* Brow = blurred.SampleAt(area.left, y);
        // Tested at compile time as well as in rows, so the float version contains no call of
        // RoundedSamples::Scale.
        if constexpr (SampleTraits<T>::kInteger)
        {
            if (rows)
            {
                int const n = org.colorChannels;
                float* f = factors.data();
                if (planes)
                {
                    SharpenRatioRow::Ratios(Lrow, Brow, area.Width(), amount, ratios.data());
                    // With three channels the ratios 1.2, 0.9 become 1.2 1.2 1.2 0.9 0.9 0.9, in
                    // step with the samples at p.
                    for (float const ratio : ratios)
                        for (int i = 0; i < n; ++i)
                            *f++ = ratio;
                }
                else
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
