#pragma once

#include "BilateralFilterBase.h"

namespace amplon {

// Bilateral smoothing in which every colour channel is weighted by its own
// differences. Same interface and rules as GrayGuidedBilateralFilter.
template <typename T>
class ChannelBilateralFilter : public BilateralFilterBase<T>
{
public:
    using Base = BilateralFilterBase<T>;
    using Base::Base;

    void Apply(Image<T>& destination, Image<T> const& source, IntRect const& area, AbortTester* abort,
               ProgressUpdateSink* progress, double from, double to)
    {
        this->Run(destination, source, area, abort, progress, from, to, true,
                  [](typename Base::Extended const&) { return std::vector<T>(); });
    }
};

} // namespace amplon
