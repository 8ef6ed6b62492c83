#pragma once

#include "BilateralFilterBase.h"

namespace amplon {

// Bilateral smoothing whose value differences are taken on one grey guide
// (the grey channel, or the clamped mean of the colour channels), so all
// colour channels of a pixel share one set of weights. Results are rounded.
template <typename T>
class GrayGuidedBilateralFilter : public BilateralFilterBase<T>
{
public:
    using Base = BilateralFilterBase<T>;
    using Base::Base;

    // Source and destination may be the same image; the destination must
    // contain the area. Pixels whose alpha is 0 keep their destination value.
    void Apply(Image<T>& destination, Image<T> const& source, IntRect const& area, AbortTester* abort,
               ProgressUpdateSink* progress, double from, double to)
    {
        PixelOrganization const& sorg = source.organization;
        int const n = destination.organization.colorChannels;
        this->Run(destination, source, area, abort, progress, from, to, false, [&](typename Base::Extended const& e) {
            std::vector<T> guide(size_t(e.area.Width()) * size_t(e.area.Height()));
            T const* p = e.samples.data();
            for (T& g : guide)
            {
                if (sorg.colorModel == ColorModelGray)
                    g = p[sorg.ColorStart()];
                else
                {
                    double s = 0.0;
                    for (int i = 0; i < n; ++i)
                    {
                        double const v = double(p[sorg.ColorStart() + i]);
                        if constexpr (std::is_same_v<T, unsigned char>)
                            s += v / 255.0;
                        else if constexpr (std::is_same_v<T, unsigned short>)
                            s += v * (1.0 / 32768.0);
                        else
                            s += v;
                    }
                    double const mean = s / std::max(n, 1);
                    double const value = mean < 0.0 ? 0.0 : std::min(1.0, mean) * double(SampleTraits<T>::kFullScale);
                    if constexpr (SampleTraits<T>::kInteger)
                        g = static_cast<T>(std::trunc(value));
                    else
                        g = static_cast<T>(value);
                }
                p += e.channels;
            }
            return guide;
        });
    }
};

} // namespace amplon
