#pragma once

#include <algorithm>

#include "AbortTester.h"
#include "GrayValue.h"
#include "GreyRow.h"
#include "Image.h"
#include "RowBands.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// The rows top .. bottom of GreyPlaneFromImage.
template <typename T>
void GreyPlaneRows(Image<T> const& image, SingleChannelImage<T>& grey, AbortTester& abort, int top, int bottom)
{
    PixelOrganization const& org = image.organization;
    bool const divide = org.hasAlpha && org.alphaMode == 0;
    int const alpha = org.AlphaIndex();
    IntRect const& r = grey.area;
    for (int y = top; y < bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* p = image.PixelAt(r.left, y);
        T* out = grey.SampleAt(r.left, y);
        if constexpr (SampleTraits<T>::kInteger)
            if (org.colorModel == ColorModelRGB && !divide && org.ColorStart() == 0 && grey.pixelStep == 1 &&
                image.pixelStep == 3 && image.channelStep == 1)
            {
                GreyRow::FromRgb(p, r.Width(), out);
                continue;
            }
        if (org.colorModel == ColorModelRGB && !divide && org.ColorStart() == 0 && grey.pixelStep == 1)
        {
            // The common case without the per-pixel choice of model.
            int64_t const step = image.pixelStep;
            for (int x = r.left; x < r.right; ++x, p += step, ++out)
            {
                if constexpr (SampleTraits<T>::kInteger)
                    *out = static_cast<T>((9798u * p[0] + 19234u * p[1] + 3736u * p[2] + 16384u) >> 15);
                else
                    *out = (0.299f * p[0] + 0.587f * p[1]) + 0.114f * p[2];
            }
            continue;
        }
        for (int x = r.left; x < r.right; ++x, p += image.pixelStep, out += grey.pixelStep)
        {
            T const g = GrayValue(org, p);
            if (divide && p[alpha] != T(0))
            {
                if constexpr (SampleTraits<T>::kInteger)
                {
                    double const full = SampleTraits<T>::kFullScale;
                    double const a = double(p[alpha]) / full;
                    *out = static_cast<T>(std::min(full, double(g) / a + 0.5));
                }
                else
                {
                    *out = g / p[alpha];
                }
                continue;
            }
            *out = g;
        }
    }
}

// The grey plane (the kernels' luminance guide) over the plane's own area from
// the image at the same coordinates. Premultiplied pixels are divided by their
// alpha fraction first (rounded, limited to full scale), so the guide follows
// the straight colour; alpha 0 keeps the plain grey value. Abort is tested
// before every row and once at the end. The rows run on up to threads
// threads, with the same result for any count.
template <typename T>
void GreyPlaneFromImage(Image<T> const& image, SingleChannelImage<T>& grey, AbortTester& abort, int threads = 1)
{
    constexpr int kBandRows = 64;
    IntRect const& r = grey.area;
    RowBands(r.top, r.bottom, threads, kBandRows,
             [&](int top, int bottom) { GreyPlaneRows(image, grey, abort, top, bottom); });
    abort.ThrowIfAbortRequested();
}

} // namespace amplon
