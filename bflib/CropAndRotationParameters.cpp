/*
 * Turns a crop given as two corner fractions and an angle into four edges in pixels, and reads
 * sizes off those edges. getCroppedAndRotatedEdges does the geometry with y upward, so rows enter
 * negated; the size queries then take the width from the top edge and the height from the left
 * one. getFinalRect tests the limits first, while the other queries compute with whatever the
 * fields hold. inscribeRectangleInSquare goes the other way and writes the corner fractions.
 */
#include "CropAndRotationParameters.h"

#include <cmath>
#include <cstdint>

namespace {

// pi / 180 as a float.
constexpr float kDegreesToRadians = 0.0174532924f;

float Distance(Vector2<float> const& a, Vector2<float> const& b)
{
    float const dx = a.x - b.x;
    float const dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The length becomes tMax, and getCroppedAndRotatedEdges later calls PointAlongLine(tMax) to get
// the end point back.
void SetEdge(CropEdge& edge, Vector2<float> const& from, Vector2<float> const& to)
{
    edge.line = Line2<float>(from, to);
    edge.tMin = 0.0f;
    edge.tMax = Distance(from, to);
}

// Width and height of the reference as floats; 64-bit differences so that
// extreme edges cannot overflow.
float ReferenceWidth(IntRect const& r)
{
    return static_cast<float>(static_cast<int64_t>(r.right) - r.left);
}

float ReferenceHeight(IntRect const& r)
{
    return static_cast<float>(static_cast<int64_t>(r.bottom) - r.top);
}

bool IsBoundedFraction(float f)
{
    // Also false for NaN.
    return std::fabs(f) <= CropAndRotationParameters::kMaxCornerFraction;
}

bool IsBoundedCorner(Vector2<float> const& v)
{
    return IsBoundedFraction(v.x) && IsBoundedFraction(v.y);
}

} // namespace

// The angle needs its own finiteness test; for the corners the magnitude bound already rejects NaN
// and infinities.
bool CropAndRotationParameters::IsWithinLimits() const
{
    return std::isfinite(angle) && IsBoundedCorner(topLeft) && IsBoundedCorner(bottomRight);
}

CroppedAndRotatedEdges CropAndRotationParameters::getCroppedAndRotatedEdges(IntRect reference) const
{
    CroppedAndRotatedEdges edges;
    float const W = ReferenceWidth(reference);
    float const H = ReferenceHeight(reference);
    float const negH = -H;
    Vector2<float> const TL(topLeft.x * W, topLeft.y * negH);
    Vector2<float> const BR(bottomRight.x * W, bottomRight.y * negH);

    // Upright crops skip the trigonometry: fractions 0.25 and 0.75 on 4000 x 3000 give TL (1000,
    // -750) and BR (3000, -2250), so 2000 x 1500.
    if (angle == 0.0f) {
        Vector2<float> const TR(bottomRight.x * W, topLeft.y * negH);
        Vector2<float> const BL(topLeft.x * W, bottomRight.y * negH);
        SetEdge(edges.top, TL, TR);
        SetEdge(edges.right, TR, BR);
        SetEdge(edges.bottom, BL, BR);
        SetEdge(edges.left, TL, BL);
        return edges;
    }

    // The side directions come from the angle; the given diagonal fixes the rest.
    edges.left.line = Line2<float>(TL, (angle + 270.0f) * kDegreesToRadians);
    edges.left.tMin = 0.0f;
    edges.left.tMax = std::numeric_limits<float>::max();
    edges.bottom.line = Line2<float>(BR, (angle + 180.0f) * kDegreesToRadians);
    edges.bottom.tMin = 0.0f;
    edges.bottom.tMax = std::numeric_limits<float>::max();

    Vector2<float> BL;
    // On this early return top and right keep their default range, whose tMax - tMin overflows to
    // infinity, so getFinalRect yields the empty rectangle.
    if (edges.left.line.Intersection(edges.bottom.line, BL) != 0)
        return edges;

    // The bottom line started at BR and is rebuilt to start at BL, so PointAlongLine(0) on it
    // gives BL in the next call; swapping the two calls would end the left edge at BR.
    SetEdge(edges.bottom, BL, edges.bottom.line.PointAlongLine(0.0f));
    SetEdge(edges.left, edges.left.line.PointAlongLine(0.0f), edges.bottom.line.PointAlongLine(0.0f));

    Vector2<float> const mid((topLeft.x * W + bottomRight.x * W) * 0.5f,
                             (topLeft.y * H + bottomRight.y * H) * -0.5f);
    Vector2<float> const bottomLeft = edges.left.line.PointAlongLine(edges.left.tMax);
    // The diagonals of a rectangle share their midpoint, so mirroring the bottom-left corner
    // through mid gives the top-right one.
    Vector2<float> const TR = (mid - bottomLeft) + mid;

    SetEdge(edges.top, edges.left.line.PointAlongLine(0.0f), TR);
    SetEdge(edges.right, edges.top.line.PointAlongLine(edges.top.tMax),
            edges.bottom.line.PointAlongLine(edges.bottom.tMax));
    return edges;
}

IntRect CropAndRotationParameters::getFinalRect(IntRect reference) const
{
    if (!IsWithinLimits())
        return IntRect();
    CroppedAndRotatedEdges const edges = getCroppedAndRotatedEdges(reference);
    float const w = std::floor((edges.top.tMax - edges.top.tMin) + 0.5f);
    float const h = std::floor((edges.left.tMax - edges.left.tMin) + 0.5f);
    // Checked before converting: NaN or huge floats must never reach an int.
    // A side that rounds to 0 stays 0 beside the other (a collapsed crop).
    if (!(w >= 0.0f && h >= 0.0f && w <= kMaxFinalSide && h <= kMaxFinalSide))
        return IntRect();
    return IntRect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

Vector2<float> CropAndRotationParameters::getWidthAndHeightinImageCoordinates(IntRect reference) const
{
    CroppedAndRotatedEdges const edges = getCroppedAndRotatedEdges(reference);
    return Vector2<float>(edges.top.tMax - edges.top.tMin, edges.left.tMax - edges.left.tMin);
}

Vector2<float> CropAndRotationParameters::getCenter(IntRect reference) const
{
    float const W = ReferenceWidth(reference);
    float const H = ReferenceHeight(reference);
    return Vector2<float>((topLeft.x * W + bottomRight.x * W) * 0.5f, (topLeft.y * H + bottomRight.y * H) * -0.5f);
}

bool CropAndRotationParameters::inscribeRectangleInSquare(int side, Vector2<int> size, float angle_)
{
    if (side <= 0)
        return false;
    // A length of size.y at 45 degrees spans size.y * sqrt(2) / 2 along either axis; b is that
    // span as a fraction of side. With side 1000 and size.y 400, b is about 0.283, so a negative
    // angle gives (0, 0.283) and (1, 0.717). An angle of zero takes the other branch; size.x is
    // not read.
    float const b = ((static_cast<float>(size.y) * 1.41421354f) * 0.5f) / static_cast<float>(side);
    if (angle_ < 0.0f) {
        topLeft = Vector2<float>(0.0f, b);
        bottomRight = Vector2<float>(1.0f, 1.0f - b);
    } else {
        topLeft = Vector2<float>(1.0f - b, 0.0f);
        bottomRight = Vector2<float>(b, 1.0f);
    }
    return true;
}
