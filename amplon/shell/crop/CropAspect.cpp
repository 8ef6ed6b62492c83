/*
 * Keeps a resized crop in proportion by sliding the corners of the dragged edge along lines
 * towards a fixed anchor. Each line is first cut to its stretch inside the unit square, which is
 * the whole image in fractions, and the corners are then held within the stretch common to the
 * lines.
 */
#include "CropAspect.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace amplon {

namespace {

Vector2<double> V(QPointF const& p)
{
    return Vector2<double>(p.x(), p.y());
}

std::vector<Line2<double>> const& UnitSquareSides()
{
    static std::vector<Line2<double>> const sides{
        Line2<double>(Vector2<double>(0, 0), Vector2<double>(0, 1)),
        Line2<double>(Vector2<double>(0, 0), Vector2<double>(1, 0)),
        Line2<double>(Vector2<double>(1, 0), Vector2<double>(1, 1)),
        Line2<double>(Vector2<double>(0, 1), Vector2<double>(1, 1)),
    };
    return sides;
}

} // namespace

void CropAspect::UnitSquareInterval(Line2<double> const& line, double& upper, double& lower)
{
    std::vector<double> crossings;
    for (Line2<double> const& side : UnitSquareSides())
    {
        double s = 0, q = 0;
        // The sides are 1 long, so q from 0 to 1 means the crossing lies on the side itself and
        // not on its extension.
        if (line.Intersection(side, s, q) == 0 && q >= 0.0 && q <= 1.0)
            crossings.push_back(s);
    }
    // A line through a corner crosses two sides at one point.
    for (size_t i = 0; i < crossings.size(); ++i)
        for (size_t j = crossings.size(); j-- > i + 1;)
            if (std::fabs(crossings[j] - crossings[i]) < 1e-6)
            {
                // The diagonal from (0,0) to (1,1) meets the sides at 0, 0, 1.414 and 1.414; one
                // of each pair goes, leaving 0 and 1.414.
                crossings.erase(crossings.begin() + long(j));
                break;
            }
    if (crossings.size() < 2)
    {
        upper = lower = 0.0;
        return;
    }
    double const a = crossings[crossings.size() - 2], b = crossings.back();
    upper = std::max(a, b);
    lower = std::min(a, b);
}

void CropAspect::ConstrainEdgeToAspect(QPointF anchor, QVector<QPointF> const& savedCorners,
                                       QVector<QPointF>& movedCorners)
{
    double hi = 1e6, lo = -1e6;
    std::vector<Line2<double>> lines;
    for (QPointF const& corner : savedCorners)
    {
        lines.emplace_back(V(corner), V(anchor));
        double upper = 0, lower = 0;
        UnitSquareInterval(lines.back(), upper, lower);
        // The smallest upper and largest lower bound hold for both corners, so the one that meets
        // the image's border first stops the other as well.
        hi = std::min(hi, upper);
        lo = std::max(lo, lower);
    }
    // Taken before the loop, which overwrites the corners this line is made from.
    Line2<double> const target(V(movedCorners[0]), V(movedCorners[1]));
    for (int j = 0; j < movedCorners.size() && j < int(lines.size()); ++j)
    {
        double s = 0, t = 0;
        // A line parallel to the target has no crossing; its corner stays where the caller put it.
        if (lines[size_t(j)].Intersection(target, s, t) != 0)
            continue;
        s = s < lo ? lo : std::min(hi, s);
        Vector2<double> const p = lines[size_t(j)].PointAlongLine(s);
        movedCorners[j] = QPointF(p.x, p.y);
    }
}

} // namespace amplon
