// The outline geometry of a segmentation mark: segments, dots, the padded
// outline of include and exclude markers, and their cache.
#include "CoordinatePolygon.h"

#include <QLineF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The side vector of the line from a to b, half the given width long: a
// quarter turn of the direction. A null line gives the unscaled turn itself.
QPointF sideOffset(const QPointF &a, const QPointF &b, double width)
{
    // With a = (0,0), b = (10,0) and width 4, the turn is (0,-10), its length 10 and the result
    // (0,-2): with y pointing down, the left side as seen from a towards b.
    const QPointF d = b - a;
    const QPointF turn(d.y(), -d.x());
    if (QLineF(a, b).isNull())
        return turn;
    const double length = std::sqrt(turn.x() * turn.x() + turn.y() * turn.y());
    return turn / length * (width / 2);
}

QPainterPath polygonPath(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

QPainterPath dotPath(const QRectF &dot)
{
    QPainterPath path;
    path.addEllipse(dot);
    return path;
}

QRectF dotOf(const CoordinateData &point)
{
    const double w = point._width;
    return QRectF(point._coordinate.x() - w / 2, point._coordinate.y() - w / 2, w, w);
}

// The union of all paths, united pairwise so that long marks stay fast.
QPainterPath unionOf(QList<QPainterPath> paths)
{
    if (paths.isEmpty())
        return QPainterPath();
    // Each round halves the list, 5 paths becoming 3, then 2, then 1. An odd last path moves on
    // unchanged, so none is lost.
    while (paths.size() > 1) {
        QList<QPainterPath> next;
        next.reserve((paths.size() + 1) / 2);
        for (int i = 0; i + 1 < paths.size(); i += 2)
            next.append(paths.at(i).united(paths.at(i + 1)));
        if (paths.size() % 2)
            next.append(paths.last());
        paths.swap(next);
    }
    return paths.first();
}

QPainterPath unionOf(const QList<QPolygonF> &segments, const QList<QRectF> &dots)
{
    QList<QPainterPath> pieces;
    pieces.reserve(segments.size() + dots.size());
    for (const QPolygonF &segment : segments)
        pieces.append(polygonPath(segment));
    for (const QRectF &dot : dots)
        pieces.append(dotPath(dot));
    return unionOf(pieces);
}

void appendPieces(const QList<CoordinateData> &points, QList<QPolygonF> &segments, QList<QRectF> &dots)
{
    for (int i = 1; i < points.size(); ++i) {
        // Where both ends are thinner than the threshold no quad is made and the dots alone stand
        // for the line. One wide end is enough to keep the segment.
        if (points.at(i - 1)._width < CoordinatePolygon::widthThreshold
            && points.at(i)._width < CoordinatePolygon::widthThreshold)
            continue;
        // The first segment has no predecessor, so it passes its own start as `before`;
        // segmentQuad then sees equal points and adds no wedge.
        const CoordinateData &before = points.at(i >= 2 ? i - 2 : 0);
        segments.append(CoordinatePolygon::segmentQuad(before, points.at(i - 1), points.at(i)));
    }
    for (const CoordinateData &point : points)
        dots.append(dotOf(point));
}
} // namespace

// Each corner lies half the width of its own end away from the centre line, so the sides taper
// when the widths differ. The corners run round the shape in order, which lets a fifth one at
// `from` simply follow the last.
QPolygonF CoordinatePolygon::segmentQuad(const CoordinateData &before, const CoordinateData &from, const CoordinateData &to)
{
    const QPointF f = from._coordinate;
    const QPointF t = to._coordinate;
    const QPointF offsetFrom = sideOffset(f, t, from._width);
    const QPointF offsetTo = sideOffset(f, t, to._width);
    QPolygonF quad;
    quad << f + offsetFrom << t + offsetTo << t - offsetTo << f - offsetFrom;
    if (before != from) {
        // Close the wedge on the outer side of the turn with the previous
        // segment's corner at `from`.
        const QPointF q = sideOffset(before._coordinate, f, from._width);
        // angleTo runs counter-clockwise on screen, so 0 to 180 is a left turn with the gap on the
        // right, where -q points. For (0,0), (10,0), (10,-10) and width 4 the angle is 90, q is
        // (0,-2) and the added corner is (10,2).
        const double turn = QLineF(before._coordinate, f).angleTo(QLineF(f, t));
        if (turn > 0 && turn < 180)
            quad << f - q;
        else if (turn > 180)
            quad << f + q;
    }
    return quad;
}

bool CoordinatePolygon::isPaddedMarker() const
{
    return m_type == MarkerType && (m_subType == Include || m_subType == Exclude);
}

double CoordinatePolygon::basePixelWidth(const QRectF &rect) const
{
    // m_baseWidth is a percentage of the diagonal: 2 in a 300 x 400 rectangle, diagonal 500, gives
    // 10 pixels.
    const double diagonal = std::hypot(rect.width(), rect.height());
    return m_baseWidth * diagonal / 100;
}

CoordinateData CoordinatePolygon::workingPoint(const QRectF &rect, int index) const
{
    const CoordinateData &data = m_coordinates.at(index);
    const double base = basePixelWidth(rect);
    // A polygon scales the base by the point's own width; for other types the stored _width is
    // ignored and the points come out equally wide.
    const double width = m_type == PolygonType ? base * data._width : base;
    return CoordinateData(fromNormalized(rect, data._coordinate), width, data._isGrouped);
}

QList<CoordinateData> CoordinatePolygon::workingPoints(const QRectF &rect) const
{
    QList<CoordinateData> result;
    result.reserve(m_coordinates.size());
    for (int i = 0; i < m_coordinates.size(); ++i)
        result.append(workingPoint(rect, i));
    return result;
}

void CoordinatePolygon::buildOutlinePieces(const QRectF &rect) const
{
    // Clearing comes first because appendPieces only appends. For marks that are not padded the
    // padded lists stay empty after this, and so does the path united from them.
    m_cache.baseSegments.clear();
    m_cache.baseDots.clear();
    m_cache.paddedSegments.clear();
    m_cache.paddedDots.clear();
    QList<CoordinateData> points = workingPoints(rect);
    appendPieces(points, m_cache.baseSegments, m_cache.baseDots);
    if (!isPaddedMarker())
        return;
    const double padded = basePixelWidth(rect) + m_borderPaddingWidth * std::hypot(rect.width(), rect.height()) / 100;
    // The base pieces are already stored, so the same working points can have their widths
    // overwritten with base plus padding.
    for (CoordinateData &point : points)
        point._width = padded;
    appendPieces(points, m_cache.paddedSegments, m_cache.paddedDots);
}

void CoordinatePolygon::rebuildOutline(const QRectF &rect) const
{
    m_cache.rect = rect;
    buildOutlinePieces(rect);
    m_cache.basePath = unionOf(m_cache.baseSegments, m_cache.baseDots);
    m_cache.paddedPath = unionOf(m_cache.paddedSegments, m_cache.paddedDots);
    m_cache.valid = true;
}

void CoordinatePolygon::updateOutline(const QRectF &rect) const
{
    // Only the valid flag and the rectangle are compared, so a change to the coordinates, type or
    // widths has to go through invalidateOutline or extendOutline to be seen here.
    if (!m_cache.valid || rect != m_cache.rect)
        rebuildOutline(rect);
}

// Adds the newest point to a cache that already holds the others, so it must run once after each
// appended point, or a piece is missing or doubled. In the cases it cannot extend it falls back on
// invalidateOutline.
void CoordinatePolygon::extendOutline()
{
    if (!m_cache.valid || m_type != PolygonType || m_coordinates.size() < 3) {
        invalidateOutline();
        return;
    }
    const QRectF rect = m_cache.rect;
    const int last = m_coordinates.size() - 1;
    const CoordinateData first = workingPoint(rect, last - 2);
    const CoordinateData middle = workingPoint(rect, last - 1);
    const CoordinateData end = workingPoint(rect, last);
    const QRectF dot = dotOf(end);
    m_cache.baseDots.append(dot);
    m_cache.basePath = m_cache.basePath.united(dotPath(dot));
    if (middle._width >= widthThreshold || end._width >= widthThreshold) {
        const QPolygonF segment = segmentQuad(first, middle, end);
        m_cache.baseSegments.append(segment);
        m_cache.basePath = m_cache.basePath.united(polygonPath(segment));
    }
}

// Joins the last point to the first, or gives an empty polygon for an open mark, fewer than three
// points or two thin ends. It is worked out on each call and kept out of the cache, so
// extendOutline has no old closing piece to remove.
QPolygonF CoordinatePolygon::closingSegment(const QRectF &rect) const
{
    if (m_type != PolygonType || !m_complete || m_coordinates.size() <= 2)
        return QPolygonF();
    const int count = m_coordinates.size();
    const CoordinateData before = workingPoint(rect, count - 2);
    const CoordinateData last = workingPoint(rect, count - 1);
    const CoordinateData first = workingPoint(rect, 0);
    if (last._width < widthThreshold && first._width < widthThreshold)
        return QPolygonF();
    return segmentQuad(before, last, first);
}

QPainterPath CoordinatePolygon::outline(const QRectF &rect, bool ignorePadding) const
{
    updateOutline(rect);
    QPainterPath path = isPaddedMarker() && !ignorePadding ? m_cache.paddedPath : m_cache.basePath;
    const QPolygonF closing = closingSegment(rect);
    if (!closing.isEmpty())
        path = path.united(polygonPath(closing));
    return path;
}

QRectF CoordinatePolygon::boundingRect(const QRectF &rect) const
{
    const double base = basePixelWidth(rect);
    const double d = isPaddedMarker() ? base + m_borderPaddingWidth * std::hypot(rect.width(), rect.height()) / 100 : base;
    // The limits start inverted so that points inside the rectangle replace them. Without points
    // they remain, and the result has the rectangle's size negated.
    double left = rect.right();
    double right = rect.left();
    double top = rect.bottom();
    double bottom = rect.top();
    for (const CoordinateData &data : m_coordinates) {
        const double radius = m_type == PolygonType ? data._width * d / 2 : d / 2;
        const QPointF p = fromNormalized(rect, data._coordinate);
        left = std::min(left, p.x() - radius);
        right = std::max(right, p.x() + radius);
        top = std::min(top, p.y() - radius);
        bottom = std::max(bottom, p.y() + radius);
    }
    return QRectF(left, top, right - left, bottom - top);
}

void CoordinatePolygon::paint(QPainter *painter, const QRectF &rect, bool ignorePadding) const
{
    updateOutline(rect);
    // The pen takes the brush colour, so rims and single points match the fill. It stays set on
    // the painter afterwards.
    painter->setPen(painter->brush().color());
    if (isPaddedMarker() && !ignorePadding) {
        for (const QPolygonF &segment : qAsConst(m_cache.paddedSegments))
            painter->drawPolygon(segment, Qt::OddEvenFill);
        for (const QRectF &dot : qAsConst(m_cache.paddedDots)) {
            // Small padded dots grow to 2 x 2 pixels, while base dots of at most one pixel are
            // drawn as a point, so both still show.
            if (dot.width() > 2.0)
                painter->drawEllipse(dot);
            else
                painter->drawEllipse(QRectF(dot.center() - QPointF(1, 1), QSizeF(2, 2)));
        }
    } else {
        for (const QPolygonF &segment : qAsConst(m_cache.baseSegments))
            painter->drawPolygon(segment, Qt::OddEvenFill);
        for (const QRectF &dot : qAsConst(m_cache.baseDots)) {
            if (dot.width() > 1.0) {
                painter->drawEllipse(dot);
            } else {
                const QPointF centre = dot.center();
                painter->drawPoints(&centre, 1);
            }
        }
    }
    const QPolygonF closing = closingSegment(rect);
    if (!closing.isEmpty())
        painter->drawPolygon(closing, Qt::OddEvenFill);
}
