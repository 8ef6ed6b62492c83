/*
 * Implements arithmetic on half-open integer rectangles, where the last pixel of an axis is right
 * - 1 or bottom - 1; that is the source of the - 1 terms in the point queries. In-place operations
 * edit the four edges, and OffsetEx and Expanded run the same operation on a copy. Clamping and
 * reflection forward to templates in the unnamed namespace, so the int, float and double overloads
 * follow one rule, and the tile functions share ShortestInTile. The setters store edges in
 * whatever order they are given, so a rectangle can be empty or crossed until Normalize swaps it.
 */
#include "IntRect.h"

#include <algorithm>
#include <cmath>

#include "DoubleRect.h"

namespace {

// Mirrors v once about the end it passed; first and last are themselves valid positions and are
// not duplicated. With the range 0..9, -3 becomes 3 and 11 becomes 7. A value far out can land
// beyond the opposite end: 25 becomes -7, which the caller has to handle.
template <typename V, typename S>
V ReflectAxis(V v, S first, S last)
{
    if (v < first)
        return static_cast<V>(first + first - v);
    if (v > last)
        return static_cast<V>(last + last - v);
    return v;
}

// Clamps to the last pixel, not to the open edge: in a rectangle spanning 0 to 10, x = 9.5 gives
// 9. The lower bound is tested first, so the result stays defined when the rectangle is empty and
// lastX is below l, a case std::clamp does not permit.
template <typename T>
Vector2<T> NearestInsideT(IntRect const& r, Vector2<T> const& p)
{
    T const l = static_cast<T>(r.left);
    T const t = static_cast<T>(r.top);
    T const lastX = static_cast<T>(r.right - 1);
    T const lastY = static_cast<T>(r.bottom - 1);
    Vector2<T> out;
    out.x = p.x < l ? l : std::min(p.x, lastX);
    out.y = p.y < t ? t : std::min(p.y, lastY);
    return out;
}

// Reflects each axis once, then clamps the reflected point, not the original, if it is still
// outside. For columns 0..9, x = 25 reflects to -7 and clamps to 0, whereas clamping 25 directly
// would give 9.
template <typename T>
Vector2<T> ReflectInsideT(IntRect const& r, Vector2<T> const& p)
{
    Vector2<T> q;
    q.x = ReflectAxis<T, T>(p.x, static_cast<T>(r.left), static_cast<T>(r.right - 1));
    q.y = ReflectAxis<T, T>(p.y, static_cast<T>(r.top), static_cast<T>(r.bottom - 1));
    if (static_cast<T>(r.left) <= q.x && q.x < static_cast<T>(r.right) && static_cast<T>(r.top) <= q.y &&
        q.y < static_cast<T>(r.bottom))
        return q;
    // Farther out than one rectangle size, or a degenerate rectangle.
    return NearestInsideT(r, q);
}

// The shortest of d + (i * w, j * h), i, j in {-1, 0, 1}; the unshifted
// vector wins ties, then the earliest candidate (j outer, i inner).
Vector2<double> ShortestInTile(Vector2<double> d, double w, double h)
{
    // At most one tile is added or subtracted per axis, so the result is the true minimum only if
    // each component of d starts within one and a half tiles. With w = 10, 7 becomes -3, but 25
    // only comes down to 15.
    Vector2<double> best = d;
    double bestLen = d.x * d.x + d.y * d.y;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            if (i == 0 && j == 0)
                continue;
            Vector2<double> const c(d.x + i * w, d.y + j * h);
            double const len = c.x * c.x + c.y * c.y;
            // Squared lengths order the same way as lengths, so no root is needed. The strict
            // comparison keeps the earlier vector on a tie: 5 in a tile of width 10 stays 5 and
            // does not become -5.
            if (len < bestLen) {
                best = c;
                bestLen = len;
            }
        }
    }
    return best;
}

} // namespace

std::ostream& operator<<(std::ostream& os, IntRect const& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

IntRect const& IntRect::Empty()
{
    static IntRect const empty;
    return empty;
}

void IntRect::Set(int l, int t, int r, int b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

void IntRect::Set(Vector2<int> const& upperLeft, Vector2<int> const& lowerRight)
{
    Set(upperLeft.x, upperLeft.y, lowerRight.x, lowerRight.y);
}

void IntRect::Set(IntRect const& other)
{
    *this = other;
}

// Leaves right and bottom alone, so this changes the size; use Offset to move the rectangle.
void IntRect::SetUpperLeft(Vector2<int> const& p)
{
    left = p.x;
    top = p.y;
}

void IntRect::SetLowerRight(Vector2<int> const& p)
{
    right = p.x;
    bottom = p.y;
}

// Measures from the current left and top, so set the upper left corner before the size.
void IntRect::SetSize(Vector2<int> const& size)
{
    right = left + size.x;
    bottom = top + size.y;
}

void IntRect::MakeEmpty()
{
    Set(0, 0, 0, 0);
}

void IntRect::Normalize()
{
    if (bottom < top)
        std::swap(top, bottom);
    if (right < left)
        std::swap(left, right);
}

bool IntRect::operator==(IntRect const& o) const
{
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

int64_t IntRect::Area() const
{
    // Without this test, two negative sides would multiply to a positive area.
    if (IsEmpty())
        return 0;
    return (static_cast<int64_t>(right) - left) * (static_cast<int64_t>(bottom) - top);
}

// Centre in pixel positions, not edge positions: columns 0..3 (right = 4) give 1.5. Widening
// before the subtraction keeps large spans from overflowing int.
Vector2<double> IntRect::Center() const
{
    return Vector2<double>(left + (static_cast<double>(right) - left - 1) * 0.5,
                           top + (static_cast<double>(bottom) - top - 1) * 0.5);
}

bool IntRect::EnclosedBy(IntRect const& other) const
{
    // An empty rectangle counts as enclosed wherever its edges lie.
    if (IsEmpty())
        return true;
    return other.left <= left && other.top <= top && right <= other.right && bottom <= other.bottom;
}

// Rectangles that merely share an edge do not overlap, and an empty one overlaps nothing.
bool IntRect::Overlaps(IntRect const& other) const
{
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
}

// The upper limit is inclusive, because a point exactly on the last pixel needs no neighbour
// beyond it. For right = 10, 9.0 passes and 9.01 fails.
bool IntRect::InsideForInterpolation(Vector2<double> const& p) const
{
    return left <= p.x && p.x <= static_cast<double>(right) - 1 && top <= p.y &&
           p.y <= static_cast<double>(bottom) - 1;
}

bool IntRect::InsideForInterpolation(Vector2<float> const& p) const
{
    return static_cast<float>(left) <= p.x && p.x <= static_cast<float>(right - 1) &&
           static_cast<float>(top) <= p.y && p.y <= static_cast<float>(bottom - 1);
}

bool IntRect::InsideForInterpolation(Vector2<fixdec> const& p) const
{
    // 64-bit so that coordinates beyond 32767 do not wrap.
    int64_t const one = fixdec::kOne;
    // Compares in raw units, with the edges scaled up by kOne, so no fraction is rounded away.
    return static_cast<int64_t>(left) * one <= p.x.raw && p.x.raw <= static_cast<int64_t>(right) * one - one &&
           static_cast<int64_t>(top) * one <= p.y.raw && p.y.raw <= static_cast<int64_t>(bottom) * one - one;
}

// Here the upper limit is exclusive. The range leaves room for 2 * margin samples per axis, from
// floor(x) - margin + 1 to floor(x) + margin. With columns 0..9 and margin 2, x runs from 1 to
// just under 8, and x = 7.9 uses columns 6 to 9.
bool IntRect::InsideForInterpolation(Vector2<double> const& p, int margin) const
{
    return static_cast<double>(left) + margin - 1 <= p.x && p.x < static_cast<double>(right) - margin &&
           static_cast<double>(top) + margin - 1 <= p.y && p.y < static_cast<double>(bottom) - margin;
}

// Distance to the nearest of four unbounded border lines, so a point far outside can still score
// 0: (0, 50) does for a 10 x 10 rectangle at the origin.
double IntRect::From_Edge(Vector2<double> p) const
{
    double const a = std::fabs(p.x - left);
    double const b = std::fabs(p.x - (static_cast<double>(right) - 1));
    double const c = std::fabs(p.y - top);
    double const d = std::fabs(p.y - (static_cast<double>(bottom) - 1));
    return std::min(std::min(a, b), std::min(c, d));
}

// Positive inside, negative outside. Outside, the value is the largest overshoot on one axis, not
// the straight-line distance: (-3, -4) against a rectangle at the origin gives -4.
double IntRect::From_Edge_Signed(Vector2<double> p) const
{
    double const a = p.x - left;
    double const b = (static_cast<double>(right) - 1) - p.x;
    double const c = p.y - top;
    double const d = (static_cast<double>(bottom) - 1) - p.y;
    return std::min(std::min(a, b), std::min(c, d));
}

Vector2<int> IntRect::NearestInside(Vector2<int> const& p) const
{
    return NearestInsideT(*this, p);
}

Vector2<double> IntRect::NearestInside(Vector2<double> const& p) const
{
    return NearestInsideT(*this, p);
}

Vector2<float> IntRect::NearestInside(Vector2<float> const& p) const
{
    return NearestInsideT(*this, p);
}

Vector2<double> IntRect::ReflectInside(Vector2<double> const& p) const
{
    return ReflectInsideT(*this, p);
}

Vector2<float> IntRect::ReflectInside(Vector2<float> const& p) const
{
    return ReflectInsideT(*this, p);
}

Vector2<int> IntRect::ReflectInside(Vector2<int> const& p) const
{
    return ReflectInsideT(*this, p);
}

Vector2<double> IntRect::NearestInTile(Vector2<double> const& p, Vector2<double> const& q) const
{
    return p + ShortestInTile(q - p, Width(), Height());
}

Vector2<double> IntRect::DifferenceInTile(Vector2<double> const& p, Vector2<double> const& q) const
{
    return ShortestInTile(p - q, Width(), Height());
}

double IntRect::DistanceSquaredInTile(Vector2<double> const& p, Vector2<double> const& q) const
{
    Vector2<double> const d = DifferenceInTile(p, q);
    return d.x * d.x + d.y * d.y;
}

void IntRect::Offset(Vector2<int> const& v)
{
    left += v.x;
    right += v.x;
    top += v.y;
    bottom += v.y;
}

IntRect IntRect::OffsetEx(Vector2<int> const& v) const
{
    IntRect r(*this);
    r.Offset(v);
    return r;
}

IntRect IntRect::Shifted(Vector2<int> const& v) const
{
    return OffsetEx(v);
}

IntRect IntRect::OffsetToOrigin() const
{
    return IntRect(0, 0, Width(), Height());
}

// Keeps the size. The casts truncate toward zero, so a half-pixel remainder is dropped: a shift of
// 1.5 moves by 1 and -1.5 by -1.
void IntRect::CenterOn(IntRect const& other)
{
    Vector2<double> const c1 = other.Center();
    Vector2<double> const c0 = Center();
    Offset(Vector2<int>(static_cast<int>(c1.x - c0.x), static_cast<int>(c1.y - c0.y)));
}

void IntRect::Expand(int n)
{
    Expand(n, n);
}

// Each side moves, so the width grows by 2 * dx. Negative amounts shrink and can cross the edges.
void IntRect::Expand(int dx, int dy)
{
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
}

void IntRect::Expand(Vector2<int> const& v)
{
    Expand(v.x, v.y);
}

IntRect IntRect::Expanded(int n) const
{
    return Expanded(n, n);
}

IntRect IntRect::Expanded(int dx, int dy) const
{
    IntRect r(*this);
    r.Expand(dx, dy);
    return r;
}

IntRect IntRect::Expanded(Vector2<int> const& v) const
{
    return Expanded(v.x, v.y);
}

IntRect IntRect::Intersection(IntRect const& other) const
{
    IntRect r(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
              std::min(bottom, other.bottom));
    // Disjoint inputs leave crossed edges here; they are replaced by zeros so that empty results
    // compare equal.
    if (r.IsEmpty())
        r.MakeEmpty();
    return r;
}

void IntRect::Intersect(IntRect const& other)
{
    *this = Intersection(other);
}

IntRect IntRect::Union(IntRect const& other) const
{
    // Empty operands are skipped; otherwise the canonical (0, 0, 0, 0) would stretch the result to
    // the origin.
    if (IsEmpty())
        return other;
    if (other.IsEmpty())
        return *this;
    return IntRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                   std::max(bottom, other.bottom));
}

// Moves first and cuts last, so a rectangle that fits keeps its size. One that is too large ends
// up equal to the bounds on that axis: 0..10 in bounds 2..8 moves to 2..12, then -2..8, and is cut
// to 2..8.
void IntRect::FitInside(IntRect const& bounds)
{
    if (top < bounds.top)
        Offset(Vector2<int>(0, bounds.top - top));
    if (bottom > bounds.bottom)
        Offset(Vector2<int>(0, bounds.bottom - bottom));
    if (left < bounds.left)
        Offset(Vector2<int>(bounds.left - left, 0));
    if (right > bounds.right)
        Offset(Vector2<int>(bounds.right - right, 0));
    Intersect(bounds);
}

// Both sides grow before intersecting, so rectangles separated by less than 2 * margin still give
// an area: 0..10 and 12..20 with margin 2 give 10..12.
void IntRect::TightCalculationArea(IntRect const& other, int const& margin)
{
    *this = Expanded(margin).Intersection(other.Expanded(margin));
}

void IntRect::Scale(int s)
{
    Scale(s, s);
}

// A negative factor reverses the edge order; Normalize restores it.
void IntRect::Scale(int sx, int sy)
{
    left *= sx;
    right *= sx;
    top *= sy;
    bottom *= sy;
}

void IntRect::Divide(int d)
{
    Divide(d, d);
}

// Integer division truncates toward zero, unlike the double overloads, so the argument type
// selects the rounding: 3..7 becomes 1..3 with Divide(2) but 1..4 with Divide(2.0).
void IntRect::Divide(int dx, int dy)
{
    if (dx == 0 || dy == 0)
        return; // outside the contract; avoid the trap
    left /= dx;
    right /= dx;
    top /= dy;
    bottom /= dy;
}

void IntRect::Divide(double d)
{
    Divide(d, d);
}

void IntRect::Divide(double dx, double dy)
{
    if (dx == 0.0 || dy == 0.0)
        return; // outside the contract; an infinite reciprocal cannot become an edge
    double const rx = 1.0 / dx;
    double const ry = 1.0 / dy;
    left = static_cast<int>(std::floor(left * rx));
    top = static_cast<int>(std::floor(top * ry));
    right = static_cast<int>(std::ceil(right * rx));
    bottom = static_cast<int>(std::ceil(bottom * ry));
}

IntRect IntRect::ScaledWithRounding(double s) const
{
    return ScaledWithRounding(s, s);
}

// Halves round upward for negative values too: -2.5 gives -2, where std::round gives -3. Equal
// edges round equally, so adjacent rectangles stay adjacent.
IntRect IntRect::ScaledWithRounding(double sx, double sy) const
{
    return IntRect(static_cast<int>(std::floor(left * sx + 0.5)), static_cast<int>(std::floor(top * sy + 0.5)),
                   static_cast<int>(std::floor(right * sx + 0.5)), static_cast<int>(std::floor(bottom * sy + 0.5)));
}

// For non-negative edges both ends round up, which keeps exactly the pixels whose coordinates are
// multiples of z. With z = 2, columns 3..6 (right = 7) contain 4 and 6, giving left 2 and right 4.
void IntRect::ZoomOut(int z)
{
    if (z == 0)
        return;
    left = (left + z - 1) / z;
    top = (top + z - 1) / z;
    right = (right + z - 1) / z;
    bottom = (bottom + z - 1) / z;
}

// Maps the first and last pixels to their multiples of z, so the far edge is last * z + 1. With z
// = 2, 2..4 becomes 4..7, which ZoomOut turns back into 2..4.
void IntRect::ZoomIn(int z)
{
    left *= z;
    top *= z;
    right = (right - 1) * z + 1;
    bottom = (bottom - 1) * z + 1;
}

// Rounds the far edges down, so for non-negative edges each reduced pixel stands for a full block
// of z source pixels inside the rectangle: 3..7 at z = 2 gives 2..3, covering columns 4 and 5.
void IntRect::ZoomOutSafe(int z)
{
    if (z == 0)
        return;
    left = (left + z - 1) / z;
    top = (top + z - 1) / z;
    right = right / z;
    bottom = bottom / z;
}

// Rounds as ZoomOut does, then caps the far edges at the whole blocks in limit. With right = 7 and
// z = 2, the result is 4 if limit.right is 8, but 3 if it is 7.
void IntRect::ZoomOutSafe(int z, IntRect const& limit)
{
    if (z == 0)
        return;
    ZoomOut(z);
    right = std::min(right, limit.right / z);
    bottom = std::min(bottom, limit.bottom / z);
}

void IntRect::RotateAndBound(double angle, Vector2<int> const& centre)
{
    DoubleRect bounds(left, top, right, bottom);
    bounds.RotateAndBound(angle, Vector2<double>(centre.x, centre.y));
    // Rounding outward keeps the whole turned box covered; rounding to nearest could cut off a
    // partly covered row or column.
    left = static_cast<int>(std::floor(bounds.left));
    top = static_cast<int>(std::floor(bounds.top));
    right = static_cast<int>(std::ceil(bounds.right));
    bottom = static_cast<int>(std::ceil(bounds.bottom));
}
