#pragma once

#include <QLine>
#include <QList>
#include <QPainterPath>
#include <QPointF>

// The filled outline of a brush stroke: a disc of the radius at each kept
// point and a band of the same width between consecutive ones, united.
// Points come normalised (0..1 across the image); the extent's width and
// height scale them into outline coordinates, its first corner is no offset.
class StrokeOutlinePath
{
public:
    StrokeOutlinePath(const QLine& extent, double radius);
    // The whole list, keeping the first and last point and the corners: the
    // points after which the stroke turns by more than 0.02 radians from the
    // last kept heading.
    StrokeOutlinePath(const QLine& extent, const QList<QPointF>& points, double radius);

    void addPoint(QPointF point);
    QPainterPath path() const;
    QPointF lastPoint() const { return last; }
    // The next point starts a new piece, with no band from the last one.
    void clear()
    {
        outline = QPainterPath();
        pieces.clear();
    }

private:
    QPointF last;
    // The discs and bands not yet united into the outline: uniting each with
    // the whole outline as it comes costs the square of the stroke's length,
    // so they are united among themselves in pairs when the path is asked.
    mutable QPainterPath outline;
    mutable QList<QPainterPath> pieces;
    QLine extent;
    double radius;
};
