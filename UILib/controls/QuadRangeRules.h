#pragma once

#include "QuadValues.h"

// The ordering rules of a range with soft edges on a linear axis: feathers
// stay outside their range ends, values within their bounds, an inverted
// range (right below left) keeps its feathers from crossing, and Shift moves
// or mirrors the other side along.
class QuadRangeRules
{
public:
    QuadRangeRules(double featherMinimum, double rangeMinimum, double rangeMaximum, double featherMaximum);

    // The values after the user asked to move the handle to x; the second
    // result is the handle the change is recorded for.
    QuadValues requestChange(const QuadValues& values, QuadValues::Handle& handle, double x, bool shift) const;
    // At the end of a drag, crossed feathers of an inverted range are joined.
    static QuadValues joinCrossedFeathers(const QuadValues& values);
    // What was excluded becomes the range.
    QuadValues inverted(const QuadValues& values) const;
    QuadValues defaults() const;

private:
    double clampFeather(double value) const;
    double clampRange(double value) const;

    double featherMinimum_;
    double rangeMinimum_;
    double rangeMaximum_;
    double featherMaximum_;
};
