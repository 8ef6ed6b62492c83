/*
 * Works out which four values a user's request leads to, without storing them. The bounds are
 * fixed at construction; the methods return a new set and leave the one passed in alone.
 * requestChange may leave the feathers of an inverted range crossed, which joinCrossedFeathers
 * settles once the drag ends.
 */
#include "QuadRangeRules.h"

#include <QtGlobal>

#include <algorithm>

QuadRangeRules::QuadRangeRules(double featherMinimum, double rangeMinimum, double rangeMaximum,
                               double featherMaximum)
    : featherMinimum_(featherMinimum), rangeMinimum_(rangeMinimum), rangeMaximum_(rangeMaximum),
      featherMaximum_(featherMaximum)
{
}

double QuadRangeRules::clampFeather(double value) const
{
    return qBound(featherMinimum_, value, featherMaximum_);
}

double QuadRangeRules::clampRange(double value) const
{
    return qBound(rangeMinimum_, value, rangeMaximum_);
}

QuadValues QuadRangeRules::defaults() const
{
    return { featherMinimum_, rangeMinimum_, rangeMaximum_, featherMaximum_ };
}

// With all bounds 0 to 100 and values 10, 20, 60, 80, moving Left to 30 carries its feather along
// and gives 20, 30, 60, 80; with Shift the right side follows: 20, 30, 70, 90.
QuadValues QuadRangeRules::requestChange(const QuadValues& values, QuadValues::Handle& handle, double x,
                                         bool shift) const
{
    const double lf = values.leftFeather;
    const double l = values.left;
    const double r = values.right;
    const double rf = values.rightFeather;
    const bool inverted = r < l;
    QuadValues next = values;
    if (handle == QuadValues::WholeRange) {
        // Moving everything, the range may not be pushed past its bounds.
        handle = QuadValues::Left;
        // Left leads and Shift brings the right side along. The checks below stop x where Right
        // would hit its bound, so the width survives: 20 to 60 asked to start at 70 stops at 60 to
        // 100. The opposite direction is held by clampRange on x.
        shift = true;
        if (!inverted && x - l > rangeMaximum_ - r)
            x = l + (rangeMaximum_ - r);
        else if (inverted && x - l < -(r - rangeMinimum_))
            x = l - (r - rangeMinimum_);
    }
    const bool feather = handle == QuadValues::LeftFeather || handle == QuadValues::RightFeather;
    x = feather ? clampFeather(x) : clampRange(x);
    switch (handle) {
    case QuadValues::LeftFeather:
        x = std::min(x, l);
        if (inverted)
            x = std::max(x, rf);
        if (shift)
            next.rightFeather = clampFeather(r + (l - x));
        break;
    case QuadValues::Left:
        next.leftFeather = clampFeather(x - (l - lf));
        // The fall-off shrinks before the feathers cross: with 70, 80, 20, 30, Left at 35 would
        // put its feather at 25, so it stays at 30.
        if (inverted && !shift && next.leftFeather < rf)
            next.leftFeather = std::min(rf, x);
        if (shift) {
            next.right = clampRange(r + (x - l));
            next.rightFeather = clampFeather(next.right + (rf - r));
            if (inverted && next.leftFeather < next.rightFeather)
                next.leftFeather = std::min(x, next.rightFeather);
        }
        break;
    case QuadValues::Right:
        next.rightFeather = clampFeather(x + (rf - r));
        if (inverted && next.rightFeather > lf)
            next.rightFeather = std::max(lf, x);
        if (shift) {
            next.left = clampRange(l + (x - r));
            next.leftFeather = clampFeather(next.left - (l - lf));
        }
        break;
    case QuadValues::RightFeather:
        x = std::max(x, r);
        if (inverted)
            x = std::min(x, lf);
        if (shift)
            next.leftFeather = clampFeather(l - (x - r));
        break;
    default:
        return values;
    }
    next[handle] = x;
    return next;
}

QuadValues QuadRangeRules::joinCrossedFeathers(const QuadValues& values)
{
    QuadValues next = values;
    if (next.right < next.left && next.leftFeather < next.rightFeather) {
        // With 25, 25, 20, 30 the left feather already sits on Left and cannot go up, so the right
        // one comes down to 25.
        if (next.leftFeather < next.left)
            next.leftFeather = next.rightFeather;
        else
            next.rightFeather = next.leftFeather;
    }
    return next;
}

QuadValues QuadRangeRules::inverted(const QuadValues& values) const
{
    // 10, 20, 60, 80 becomes 60, 80, 10, 20: the fall-offs keep their places but fade the other
    // way.
    QuadValues next { values.right, values.rightFeather, values.leftFeather, values.left };
    if (values.rightFeather > rangeMaximum_ && values.right < rangeMaximum_) {
        // A range end cannot follow a feather past the range bound, so the overshoot goes to the
        // other end of the fall-off: with maximum 100, 90 and 110 become feather 80 and Left 100,
        // still 20 wide.
        next.left = rangeMaximum_;
        next.leftFeather = values.right - (values.rightFeather - rangeMaximum_);
    }
    if (values.leftFeather < rangeMinimum_ && values.left > rangeMinimum_) {
        next.right = rangeMinimum_;
        next.rightFeather = values.left + (rangeMinimum_ - values.leftFeather);
    }
    next.left = clampRange(next.left);
    next.right = clampRange(next.right);
    return next;
}
