/*
 * Builds the stroke's outline in two stages that share the pieces list. addPoint scales a point
 * and queues its disc, plus a band back to the previous point; the list constructor feeds it the
 * points it keeps. path() unites the queue into outline and empties it, so more points may follow
 * and the next call adds just those.
 */
#include "StrokeOutlinePath.h"

#include <QPolygonF>

#include <cmath>

namespace {

QPointF toSingle(const QPointF& p)
{
    return QPointF(double(float(p.x())), double(float(p.y())));
}

} // namespace

StrokeOutlinePath::StrokeOutlinePath(const QLine& extent, double radius) : extent(extent), radius(radius) {}

StrokeOutlinePath::StrokeOutlinePath(const QLine& extent, const QList<QPointF>& points, double radius)
    : StrokeOutlinePath(extent, radius)
{
    const int n = points.size();
    if (n == 0)
        return;
    addPoint(points.first());
    if (n == 1)
        return;
    if (n >= 3) {
        const auto heading = [&](int i) {
            return std::atan2(points[i].y() - points[i - 1].y(), points[i].x() - points[i - 1].x());
        };
        // A turn between headings near pi and -pi is small, not almost 2 pi.
        const auto turn = [](double from, double to) {
            // From 3.1 to -3.1 the plain difference is -6.2, and the remainder makes it about
            // 0.083.
            double difference = std::remainder(to - from, 2 * M_PI);
            if (difference <= -M_PI)
                difference += 2 * M_PI;
            return difference;
        };
        double reference = heading(1);
        int kept = 0;
        for (int i = 2; i < n; ++i) {
            const double a = heading(i);
            // The corner is where the turning segment starts: keeping its
            // end instead would let the band cut across the corner.
            if (std::fabs(turn(reference, a)) > 0.02) {
                if (i - 1 != kept) {
                    addPoint(points[i - 1]);
                    kept = i - 1;
                }
                // The reference moves at kept corners only, so a slow curve adds up: headings 0,
                // 0.01, 0.02, 0.03 keep a point at the last one.
                reference = a;
            }
        }
    }
    addPoint(points.last());
}

void StrokeOutlinePath::addPoint(QPointF point)
{
    const QPointF p(point.x() * double(extent.dx()), point.y() * double(extent.dy()));
    // For a first point, or one after clear(), last becomes the point itself, so the length is 0
    // and no band is made.
    if (outline.elementCount() == 0 && pieces.isEmpty())
        last = p;
    QPainterPath disc;
    disc.addEllipse(QRectF(p.x() - radius, p.y() - radius, 2 * radius, 2 * radius));
    pieces.append(disc);
    const QLineF segment(last, p);
    const double length = segment.length();
    if (length > 0) {
        const QPointF u = (p - last) / length;
        // The unit normal. From (0, 0) to (10, 0) with radius 2 it is (0, -1), and the corners are
        // (0, -2), (10, -2), (10, 2), (0, 2).
        const QPointF n = QPointF(p.y() - last.y(), -(p.x() - last.x())) / length;
        const QPointF c1 = last + radius * n;
        const QPointF c2 = c1 + length * u;
        const QPointF c3 = c2 - 2 * radius * n;
        const QPointF c4 = c3 - length * u;
        QPainterPath band;
        band.addPolygon(QPolygonF({toSingle(c1), toSingle(c2), toSingle(c3), toSingle(c4)}));
        pieces.append(band);
    }
    last = p;
}

QPainterPath StrokeOutlinePath::path() const
{
    if (pieces.isEmpty())
        return outline;
    // Neighbours first: pieces of one stretch of the stroke overlap, so each
    // union stays small.
    while (pieces.size() > 1) {
        QList<QPainterPath> merged;
        merged.reserve((pieces.size() + 1) / 2);
        for (int i = 0; i + 1 < pieces.size(); i += 2)
            merged.append(pieces.at(i).united(pieces.at(i + 1)));
        // An odd piece passes to the next round unchanged: 5 pieces become 3, then 2, then 1.
        if (pieces.size() % 2)
            merged.append(pieces.last());
        pieces = merged;
    }
    outline = outline.elementCount() == 0 ? pieces.first().united(QPainterPath()) : outline.united(pieces.first());
    pieces.clear();
    return outline;
}
