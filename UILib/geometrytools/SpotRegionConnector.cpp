/*
 * Draws a straight line between two spot regions with the parts inside either region cut away.
 * setEnds places the item at the first end, derives the line and its box and builds the clip;
 * after that, pathChanged from either end rebuilds the clip alone. A region that merely moves does
 * not trigger this, so setEnds has to be called again after a move. The line shows only while its
 * ends are set and both visibility flags are on.
 */
#include "SpotRegionConnector.h"

#include "SpotRegionGraphicsObject.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QPen connectorPen(Qt::GlobalColor colour)
{
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

// An axis of the line's box: at least two pixels across.
void axisSpan(double d, double& low, double& high)
{
    // A level or upright line has no extent on one axis, and an empty box would clip it away
    // entirely. A d of 0.4 gives -1 to 1, while -30 gives -30 to 0.
    if (std::fabs(d) <= 1) {
        low = -1;
        high = 1;
    } else {
        low = std::min(d, 0.0);
        high = std::max(d, 0.0);
    }
}

QRegion withoutPath(QRegion region, const QPainterPath& path, const QPointF& offset)
{
    for (const QPolygonF& polygon : path.toFillPolygons())
        region -= QRegion(polygon.translated(offset).toPolygon(), Qt::OddEvenFill);
    return region;
}

} // namespace

SpotRegionConnector::SpotRegionConnector(QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , solidPen(connectorPen(Qt::black))
    , dashPen(connectorPen(Qt::white))
{
    dashPen.setDashPattern({6, 6});
    setVisible(false);
}

void SpotRegionConnector::setEnds(SpotRegionGraphicsObject* newFrom, SpotRegionGraphicsObject* newTo)
{
    if (!newFrom || !newTo)
        return;
    // Drops the old connections first: setting the same end twice would otherwise connect it twice
    // and rebuild the clip twice per change.
    for (SpotRegionGraphicsObject* end : {from.data(), to.data()})
        if (end)
            disconnect(end, &SpotRegionGraphicsObject::pathChanged, this, &SpotRegionConnector::updateClipRegion);
    prepareGeometryChange();
    from = newFrom;
    to = newTo;
    setPos(from->pos());
    delta = to->pos() - from->pos();
    double left, right, top, bottom;
    axisSpan(delta.x(), left, right);
    axisSpan(delta.y(), top, bottom);
    bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    updateClipRegion();
    connect(from, &SpotRegionGraphicsObject::pathChanged, this, &SpotRegionConnector::updateClipRegion);
    connect(to, &SpotRegionGraphicsObject::pathChanged, this, &SpotRegionConnector::updateClipRegion);
    endsSet = true;
    updateShown();
}

void SpotRegionConnector::clearEnds()
{
    // The end pointers and their connections stay in place until the next setEnds replaces them.
    setPos(0, 0);
    endsSet = false;
    updateShown();
}

void SpotRegionConnector::setActiveShown(bool shown)
{
    if (shown == activeShown)
        return;
    activeShown = shown;
    updateShown();
}

void SpotRegionConnector::setPolicyShown(bool shown)
{
    if (shown == policyShown)
        return;
    policyShown = shown;
    updateShown();
}

void SpotRegionConnector::updateShown()
{
    setVisible(endsSet && activeShown && policyShown);
}

void SpotRegionConnector::updateClipRegion()
{
    // The second corner of a QRect is inclusive, hence the -1. A delta of (30, 0) has bounds 0 to
    // 30 by -1 to 1 and gives a box of 30 by 2 pixels.
    const QRect box(QPoint(int(std::lround(bounds.left())), int(std::lround(bounds.top()))),
                    QPoint(int(std::lround(bounds.right())) - 1, int(std::lround(bounds.bottom())) - 1));
    QRegion region(box);
    if (from)
        region = withoutPath(region, from->path(), QPointF(0, 0));
    // Each path is in its own region's coordinates. This item's origin is the first end, so only
    // the second path has to be shifted by delta.
    if (to)
        region = withoutPath(region, to->path(), delta);
    clipRegion = region;
    update();
}

void SpotRegionConnector::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!from || !to)
        return;
    painter->setClipRegion(clipRegion);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(solidPen);
    painter->drawLine(QPointF(0, 0), delta);
    painter->setPen(dashPen);
    painter->drawLine(QPointF(0, 0), delta);
}
