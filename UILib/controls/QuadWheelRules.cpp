/*
 * Computes new sets of four handle values from old ones; the only state kept besides the period is
 * that of a running drag. requestChange first moves the requested handle with those tied to it,
 * then repairs feathers that landed on the wrong side. Order on the circle is judged by comparing
 * arcs from a common start, since plain comparison fails across the zero point. The spring-back
 * works only between startDrag and endDrag.
 */
#include "QuadWheelRules.h"

#include <cmath>

// A period of zero or less, or NaN, falls back to 360, as fmod by zero would give NaN.
QuadWheelRules::QuadWheelRules(double period) : period_(period > 0 ? period : 360.0) {}

// With a period of 360, -30 becomes 330, while 0 and 360 both become 0 on the left and 360 on the
// right. This keeps a full circle (0 to 360) expressible.
double QuadWheelRules::normalized(double value, QuadValues::Handle handle) const
{
    if (!std::isfinite(value))
        value = 0.0;
    double wrapped = std::fmod(value, period_);
    if (wrapped < 0)
        wrapped += period_;
    const bool rightSide = handle == QuadValues::Right || handle == QuadValues::RightFeather;
    if (rightSide && wrapped == 0.0)
        return period_;
    // Adding the period to a tiny negative remainder can round up to the period itself.
    if (!rightSide && wrapped >= period_)
        return 0.0;
    return wrapped;
}

// Crosses the zero point: from 350 to 10 is 20. Coinciding points give 0, and so do 0 and 360.
double QuadWheelRules::arc(double a, double b) const
{
    return normalized(b - a, QuadValues::Left);
}

// Like arc, but coinciding points are a full period apart.
double QuadWheelRules::arcPositive(double a, double b) const
{
    return normalized(b - a, QuadValues::Right);
}

QuadValues QuadWheelRules::defaults() const
{
    return { 0.0, 0.0, period_, period_ };
}

void QuadWheelRules::startDrag(const QuadValues& values, QuadValues::Handle handle, bool withModifiers)
{
    dragging_ = !withModifiers && (handle == QuadValues::Left || handle == QuadValues::Right);
    // Plain differences, not wrapped: left 10 with feather 350 gives -340. Subtracting that from a
    // new left of 30 gives 370, which wraps to 10, again 20 before the end.
    leftWidth_ = values.left - values.leftFeather;
    rightWidth_ = values.right - values.rightFeather;
}

std::optional<QuadValues> QuadWheelRules::requestChange(const QuadValues& values, QuadValues::Handle& handle,
                                                        double x, bool shift) const
{
    using H = QuadValues;
    if (handle == H::WholeRange) {
        handle = H::Left;
        shift = true;
    }
    // The whole circle has nothing to move: a shifted Left would fold it to
    // an empty range.
    if (handle == H::Left && shift && values == defaults())
        return std::nullopt;
    if (handle < H::LeftFeather || handle > H::RightFeather)
        return std::nullopt;
    QuadValues v = values;
    const double l = v.left;
    const double r = v.right;
    const double lf = v.leftFeather;
    const double rf = v.rightFeather;
    x = normalized(x, handle);
    switch (handle) {
    case H::LeftFeather:
        // Going up from l, a feather met before rf lies in the range or the right fall-off, so it
        // stops at l. With l 10 and rf 60, x 30 becomes 10 (50 > 20), while 340 is kept.
        if (arcPositive(l, rf) > arcPositive(l, x))
            x = l;
        // Shift mirrors the width: with l 10, r 40 and x 350, the right feather becomes 40 - 340 =
        // -300, wrapped to 60, so both fall-offs are 20 wide.
        if (shift)
            v.rightFeather = normalized(r - (x - l), H::RightFeather);
        break;
    case H::Left:
        v.leftFeather = normalized(x - (l - lf), H::LeftFeather);
        if (shift) {
            // The right end has to move first, as its feather is placed from the new v.right.
            v.right = normalized(r - (l - x), H::Right);
            v.rightFeather = normalized(v.right - (r - rf), H::RightFeather);
        }
        break;
    case H::Right:
        v.rightFeather = normalized(x - (r - rf), H::RightFeather);
        if (shift) {
            v.left = normalized(l - (r - x), H::Left);
            v.leftFeather = normalized(v.left - (l - lf), H::LeftFeather);
        }
        break;
    default: // RightFeather
        if (arcPositive(lf, r) > arcPositive(lf, x))
            x = r;
        if (shift)
            v.leftFeather = normalized(l - (x - r), H::LeftFeather);
        break;
    }
    v[handle] = x;

    // a: the left feather inside the range or the right fall-off.
    if (arc(v.left, v.leftFeather) != 0 && arc(v.left, v.leftFeather) < arc(v.left, v.rightFeather))
        v.leftFeather = normalized(v.rightFeather, H::LeftFeather);
    // b: the right feather inside the left fall-off or the range.
    if (arc(v.leftFeather, v.right) > arc(v.leftFeather, v.rightFeather))
        v.rightFeather = normalized(v.leftFeather, H::RightFeather);
    // c: both feathers inside the range go to the middle of what is left out.
    if (arc(v.left, v.leftFeather) != 0 && arc(v.left, v.leftFeather) < arc(v.left, v.right)
        && arc(v.left, v.rightFeather) != 0 && arc(v.left, v.rightFeather) < arc(v.left, v.right)) {
        // With left 10, right 300 and both feathers at 200, 70 is left out, so both go to 300 + 35
        // = 335.
        const double middle = v.right + arc(v.right, v.left) / 2;
        v.leftFeather = normalized(middle, H::Left);
        v.rightFeather = normalized(middle, H::Right);
    }
    // d: a fall-off squeezed during the drag springs back when there is room.
    if (dragging_) {
        // Say the drag began with a width of 30 and left is now 80, so leftBack is 50. A right
        // feather at 40 leaves room (330 >= 320); one at 55 does not (330 < 335).
        const double leftBack = normalized(v.left - leftWidth_, H::Left);
        if (arc(v.left, leftBack) != 0 && arc(v.left, leftBack) >= arc(v.left, v.rightFeather))
            v.leftFeather = leftBack;
        const double rightBack = normalized(v.right - rightWidth_, H::Left);
        // Measured from the left feather as just restored, so the left fall-off gets the free room
        // first.
        if (arc(v.leftFeather, rightBack) >= arc(v.leftFeather, v.right))
            v.rightFeather = rightBack;
    }
    return v;
}

QuadValues QuadWheelRules::normalizedRange(const QuadValues& values) const
{
    return { normalized(values.leftFeather, QuadValues::LeftFeather), normalized(values.left, QuadValues::Left),
             normalized(values.right, QuadValues::Right),
             normalized(values.rightFeather, QuadValues::RightFeather) };
}

QuadValues QuadWheelRules::inverted(const QuadValues& values) const
{
    // The old fall-offs stay in place with their ends swapped: 350, 10, 40, 60 becomes 40, 60,
    // 350, 10. Wrapping again is needed because 360 on the right has to become 0 on the left.
    return normalizedRange({ values.right, values.rightFeather, values.leftFeather, values.left });
}
