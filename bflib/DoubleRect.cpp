/*
 * Grows, combines, tests and turns rectangles with double edges. The in-place methods do the
 * arithmetic, and Expanded and Intersection run them on a copy. Emptiness is judged from the edges
 * themselves, so an empty rectangle need not be all zeros.
 */
#include "DoubleRect.h"

#include <algorithm>
#include <cmath>

void DoubleRect::MakeEmpty()
{
    left = top = right = bottom = 0.0;
}

void DoubleRect::Expand(double d)
{
    Expand(d, d);
}

// Negative amounts shrink and may push left past right; the rectangle then counts as empty but is
// not reset.
void DoubleRect::Expand(double dx, double dy)
{
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
}

DoubleRect DoubleRect::Expanded(double d) const
{
    return Expanded(d, d);
}

DoubleRect DoubleRect::Expanded(double dx, double dy) const
{
    DoubleRect r(*this);
    r.Expand(dx, dy);
    return r;
}

void DoubleRect::Intersect(DoubleRect const& other)
{
    left = std::max(left, other.left);
    top = std::max(top, other.top);
    right = std::min(right, other.right);
    bottom = std::min(bottom, other.bottom);
    // Rectangles that merely touch count as disjoint, and the position is lost: (0, 0, 2, 2) with
    // (2, 0, 4, 2) becomes all zeros.
    if (top >= bottom || left >= right)
        MakeEmpty();
}

DoubleRect DoubleRect::Intersection(DoubleRect const& other) const
{
    DoubleRect r(*this);
    r.Intersect(other);
    return r;
}

DoubleRect DoubleRect::Union(DoubleRect const& other) const
{
    // An empty operand is left out; otherwise an all-zero one would stretch the result to the
    // origin.
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return DoubleRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                      std::max(bottom, other.bottom));
}

bool DoubleRect::Inside(Vector2<double> const& p) const
{
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
}

bool DoubleRect::Inside(Vector2<float> const& p) const
{
    return Inside(Vector2<double>(p.x, p.y));
}

// Without a test for empty, a default rectangle grows from the origin. A point that sets the new
// right or bottom edge is still not Inside.
void DoubleRect::GrowToEncompass(Vector2<double> const& p)
{
    left = std::min(left, p.x);
    top = std::min(top, p.y);
    right = std::max(right, p.x);
    bottom = std::max(bottom, p.y);
}

void DoubleRect::RotateAndBound(double angle, Vector2<double> const& centre)
{
    double const s = std::sin(angle);
    double const c = std::cos(angle);
    double const cx = centre.x;
    double const cy = centre.y;
    // The edges are copied first because the loop overwrites the fields. (0, 0, 4, 2) turned by pi
    // / 2 about (2, 1) becomes about (1, -1, 3, 3).
    double const xs[2] = {left, right};
    double const ys[2] = {top, bottom};
    bool first = true;
    for (double x : xs) {
        for (double y : ys) {
            double const rx = cx + (x - cx) * c - (y - cy) * s;
            double const ry = cy + (x - cx) * s + (y - cy) * c;
            if (first) {
                left = right = rx;
                top = bottom = ry;
                first = false;
            } else {
                left = std::min(left, rx);
                right = std::max(right, rx);
                top = std::min(top, ry);
                bottom = std::max(bottom, ry);
            }
        }
    }
}

void DoubleRect::RotateAndBound(double angle)
{
    RotateAndBound(angle, Vector2<double>((left + right) / 2, (top + bottom) / 2));
}
