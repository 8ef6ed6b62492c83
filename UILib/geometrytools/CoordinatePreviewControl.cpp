/*
 * Gives controls over the preview coordinates that are tied to the displayed image and measured in
 * view pixels. The offset to the scene and the image's rectangle are worked out from the parent
 * item at each call, so no copy can go stale when the parent moves or is scaled. Without a parent
 * both fall back to zero values. The distance test and the diagnostic frame work in these same
 * coordinates.
 */
#include "CoordinatePreviewControl.h"

#include "CoordinatePolygon.h"
#include "MainScene.h"

#include <QPainter>
#include <QtMath>

namespace {

bool fuzzyEqual(double a, double b)
{
    // A relative test would accept nothing but an exact zero beside a zero, so this case gets a
    // fixed tolerance.
    if (a == 0.0 || b == 0.0)
        return qAbs(a - b) <= 1e-12;
    // Equal to about twelve digits: 1000 and 1000.0000000001 differ by 1e-10, which gives 100, no
    // more than 1000.
    return qAbs(a - b) * 1e12 <= qMin(qAbs(a), qAbs(b));
}

bool crossesWithin(const QLineF& a, const QLineF& b)
{
    QPointF ignored;
    return a.intersects(b, &ignored) == QLineF::BoundedIntersection;
}

} // namespace

CoordinatePreviewControl::CoordinatePreviewControl()
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
}

QVector<int> CoordinatePreviewControl::GetParameterKeys() const
{
    return {};
}

QPointF CoordinatePreviewControl::sceneOriginOffset() const
{
    const QGraphicsItem* parent = parentItem();
    return parent ? -parent->mapToScene(QPointF(0, 0)) : QPointF(0, 0);
}

QRectF CoordinatePreviewControl::imageRect() const
{
    const QGraphicsItem* parent = parentItem();
    if (!parent)
        return QRectF(0, 0, 0, 0);
    const QRectF shown = parent->mapToScene(parent->boundingRect()).boundingRect();
    return QRectF(0, 0, shown.width(), shown.height());
}

QRectF CoordinatePreviewControl::boundingRect() const
{
    // Scene position (0, 0) lies at the offset in control coordinates, so the rectangle starts
    // there and not at the image's corner.
    if (auto* main = qobject_cast<MainScene*>(QGraphicsItem::scene()))
        return QRectF(sceneOriginOffset(), main->sceneRect().size());
    return QRectF(0, 0, 10, 10);
}

bool CoordinatePreviewControl::distanceToSegment(const QLineF& segment, const QPointF& point, double& distance,
                                                 QPointF& foot) const
{
    const QPointF d = segment.p2() - segment.p1();
    // The direction (dx, dy) turned by a right angle. Its length does not matter, as an
    // intersection beyond either line's ends still yields the crossing point.
    const QLineF perpendicular(point, point + QPointF(d.y(), -d.x()));
    QPointF crossing;
    const QLineF::IntersectionType type = segment.intersects(perpendicular, &crossing);
    if (type != QLineF::NoIntersection)
        foot = crossing;
    // Measured even when no crossing was found; it then runs to the foot the caller passed in.
    distance = QLineF(point, foot).length();
    if (type == QLineF::NoIntersection)
        return false;
    if (distance == 0.0)
        return type == QLineF::BoundedIntersection || crossesWithin(segment, QLineF(point, point));
    // Point and foot nearly coincide here, so the short line between them is tested as it is
    // rather than lengthened.
    if (fuzzyEqual(point.x(), foot.x()) && fuzzyEqual(point.y(), foot.y()))
        return crossesWithin(segment, QLineF(point, foot));
    // The foot lies in the middle of this line: it crosses the segment
    // within both exactly when the foot lies within the segment.
    const QPointF unit = (foot - point) / distance;
    return crossesWithin(segment, QLineF(point, point + unit * 2 * distance));
}

void CoordinatePreviewControl::setShowCoordinateFrame(bool show)
{
    if (show == showCoordinateFrame)
        return;
    showCoordinateFrame = show;
    QGraphicsItem::update();
}

void CoordinatePreviewControl::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!showCoordinateFrame)
        return;
    static const QPen wide(QBrush(Qt::yellow), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    static const QPen thin(QBrush(Qt::cyan), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(Qt::yellow));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(boundingRect());
    const QRectF image = imageRect();
    const QPointF c = CoordinatePolygon::fromNormalized(image, QPointF(0, 0));
    const QPointF corners[4] = {CoordinatePolygon::fromNormalized(image, QPointF(-1, -1)),
                                CoordinatePolygon::fromNormalized(image, QPointF(1, -1)),
                                CoordinatePolygon::fromNormalized(image, QPointF(-1, 1)),
                                CoordinatePolygon::fromNormalized(image, QPointF(1, 1))};
    // The wide pen goes first, so that the thin one leaves a yellow rim on both sides.
    for (const QPen& pen : {wide, thin}) {
        painter->setPen(pen);
        painter->drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
        painter->drawLine(QPointF(c.x(), c.y() - 7), QPointF(c.x(), c.y() + 7));
        for (const QPointF& corner : corners)
            painter->drawEllipse(QRectF(corner - QPointF(7, 7), QSizeF(14, 14)));
    }
    painter->restore();
}
