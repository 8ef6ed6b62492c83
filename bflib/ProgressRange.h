#pragma once

#include <memory>

#include "ProgressUpdateSink.h"

// Maps its own 0..1 onto part of a parent sink. A range built on another range
// reports straight to the root sink with bounds already in the root's scale.
// The root is not owned and must outlive the range. Fractions are not clamped.
// A null parent gives a range that reports nowhere.
class ProgressRange : public ProgressUpdateSink
{
public:
    ProgressRange(ProgressUpdateSink* parent, double from, double to)
        : target(parent ? parent->RootSink() : nullptr),
          start(parent ? parent->MapProgress(from) : from),
          end(parent ? parent->MapProgress(to) : to)
    {
    }
    ProgressRange(ProgressUpdateSink& parent, double from, double to) : ProgressRange(&parent, from, to) {}
    ProgressRange(std::shared_ptr<ProgressUpdateSink> const& parent, double from, double to)
        : ProgressRange(parent.get(), from, to)
    {
    }

    void UpdateProgress(double fraction) override
    {
        if (target)
            target->UpdateProgress(MapProgress(fraction));
    }
    ProgressUpdateSink* RootSink() override { return target; }
    double MapProgress(double fraction) override { return start + fraction * (end - start); }

    ProgressUpdateSink* const target;
    double const start;
    double const end;
};
