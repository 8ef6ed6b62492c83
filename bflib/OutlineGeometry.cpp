/*
 * Answers two questions about a single outline curve: how far a point is from it when it is
 * straight, and how often a ray from the point crosses it. A caller adds up the crossings of a
 * closed outline and takes odd as inside. Curved pieces are split where y turns, so that each part
 * meets a given height at most once.
 */
#include "OutlineGeometry.h"

#include "BFMath.h"

namespace OutlineGeometry
{
// The cross product is compared with an absolute limit, so small curves pass too: (0, 0), (0.001,
// 0.001), (0.002, 0) gives 2e-6 and counts as straight.
bool IsStraight(QuadraticBezierCurve const& curve)
{
    auto const& p0 = curve.P0();
    auto const& p1 = curve.P1();
    auto const& p2 = curve.P2();
    return std::fabs((p0.y - p1.y) * (p2.x - p1.x) - (p2.y - p1.y) * (p0.x - p1.x)) < 1e-5;
}

double DistanceToSegment(Vector2<double> const& p, Vector2<double> const& a, Vector2<double> const& b)
{
    Vector2<double> const edge = b - a;
    double const length = edge.Length();
    // A segment of no length is a point.
    if (!(length >= 1e-10))
        return (p - a).Length();
    // The signs of the two dot products tell whether p projects before a or beyond b, where the
    // end point is nearest. For a (0, 0), b (4, 0), p (7, 4) the second is 12, and the distance to
    // b is 5.
    if ((p - a).Dot(edge) < 0.0)
        return (p - a).Length();
    if ((p - b).Dot(edge) > 0.0)
        return (p - b).Length();
    Vector2<double> const u = edge / length;
    Vector2<double> const h = p - a;
    double const uLength = u.Length();
    double const scale = uLength > 0.001 ? uLength : 1.0;
    return std::fabs(h.x * u.y - h.y * u.x) / scale;
}

namespace
{
// One crossing when the piece from height ya to yb passes py, heights equal to
// py counting as above it.
bool PassesHeight(double ya, double yb, double py)
{
    // The same strict test on both ends makes joints consistent: for py 5, a piece from 0 to 5
    // counts and the following one from 5 to 9 does not.
    return (ya < py) != (yb < py);
}

int StraightCrossings(QuadraticBezierCurve const& curve, Vector2<double> const& p)
{
    auto const& p0 = curve.P0();
    auto const& p2 = curve.P2();
    if (!(std::fabs(p2.y - p0.y) > 1e-16))
        return 0;
    if (!PassesHeight(p0.y, p2.y, p.y))
        return 0;
    double const t = (p.y - p0.y) / (p2.y - p0.y);
    return p0.x + t * (p2.x - p0.x) > p.x ? 1 : 0;
}

// The parameter in [ta, tb] where y(t) = py on a piece along which y is monotone.
double ParameterAtHeight(QuadraticBezierCurve const& curve, double ta, double tb, double py)
{
    double const y0 = curve.P0().y;
    double const y1 = curve.P1().y;
    double const y2 = curve.P2().y;
    double r0 = 0.0;
    double r1 = 0.0;
    int const count = SolveQuadratic(y0 - 2.0 * y1 + y2, 2.0 * y1 - 2.0 * y0, y0 - py, r0, r1);
    double best = ta;
    double bestError = -1.0;
    for (int i = 0; i < count && i < 2; ++i)
    {
        double const t = i == 0 ? r0 : r1;
        // Rounding can push the wanted root slightly outside the piece, so the root that clamping
        // moves least wins. With heights 0, 2, 0 and py 0.75 the roots are 0.25 and 0.75; on the
        // piece from 0.5 to 1 the second is taken.
        double const clamped = t < ta ? ta : (t > tb ? tb : t);
        double const error = std::fabs(clamped - t);
        if (bestError < 0.0 || error < bestError)
        {
            best = clamped;
            bestError = error;
        }
    }
    return best;
}
} // namespace

int CrossingsRightOf(QuadraticBezierCurve const& curve, Vector2<double> const& p)
{
    if (IsStraight(curve))
        return StraightCrossings(curve, p);

    // Split the curve where y turns, into pieces along which y is monotone.
    double const y0 = curve.P0().y;
    double const y1 = curve.P1().y;
    double const y2 = curve.P2().y;
    double bounds[3] = {0.0, 1.0, 1.0};
    int pieces = 1;
    double const denominator = y0 - 2.0 * y1 + y2;
    if (denominator != 0.0)
    {
        // Here the derivative of y is zero. Heights 0, 2, 0 give -2 / -4 = 0.5, so the pieces are
        // 0 to 0.5 and 0.5 to 1.
        double const turn = (y0 - y1) / denominator;
        if (turn > 0.0 && turn < 1.0)
        {
            bounds[1] = turn;
            pieces = 2;
        }
    }

    int crossings = 0;
    for (int i = 0; i < pieces; ++i)
    {
        double const ta = bounds[i];
        double const tb = bounds[i + 1];
        double const ya = curve.PointAt(ta).y;
        double const yb = curve.PointAt(tb).y;
        if (!PassesHeight(ya, yb, p.y))
            continue;
        double const t = ParameterAtHeight(curve, ta, tb, p.y);
        if (curve.PointAt(t).x >= p.x)
            ++crossings;
    }
    return crossings;
}
} // namespace OutlineGeometry
