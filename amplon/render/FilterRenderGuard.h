#pragma once

#include "Filter.h"

namespace amplon {

// Holds a filter's one render for as long as it lives, when the filter was
// free (Held); frees it again on every way out.
class FilterRenderGuard
{
public:
    explicit FilterRenderGuard(Filter& f) : filter(f), held(f.TryBeginRender()) {}
    ~FilterRenderGuard()
    {
        if (held)
            filter.EndRender();
    }
    FilterRenderGuard(FilterRenderGuard const&) = delete;
    FilterRenderGuard& operator=(FilterRenderGuard const&) = delete;

    bool Held() const { return held; }

private:
    Filter& filter;
    bool held;
};

} // namespace amplon
