/*
 * Shows a region outline through two child path items and turns mouse input on it into signals.
 * The item's own paint draws just the debug frame; the pens are kept here and must be set on the
 * children again after a change. A press arms a click, enough movement turns it into a drag
 * (moveBegin, move, moveEnd), and a release without a drag gives clicked. The layer and policy
 * flags decide visibility, and together with the active flag they decide whether the march timer
 * runs.
 */
#include "SpotRegionGraphicsObject.h"

#include "AntialiasedGraphicsPathItem.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

QPen regionPen(Qt::GlobalColor colour)
{
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPainterPath initialCircle()
{
    QPainterPath circle;
    circle.addEllipse(QRectF(-5, -5, 10, 10));
    return circle;
}

} // namespace

SpotRegionGraphicsObject::SpotRegionGraphicsObject(bool isTarget, QGraphicsItem* parent)
    : QGraphicsObject(parent)
    , outlinePen(regionPen(Qt::black))
    , dashPen(regionPen(Qt::white))
    , target(isTarget)
{
    dashPen.setDashPattern({6, 6});
    outlineItem = new AntialiasedGraphicsPathItem(this);
    outlineItem->setPen(outlinePen);
    // Created after the outline item: siblings of equal z stack in insertion order, which puts the
    // white dashes over the black line.
    dashItem = new AntialiasedGraphicsPathItem(this);
    dashItem->setPen(dashPen);
    outlineItem->setPath(initialCircle());
    dashItem->setPath(initialCircle());
    marchTimer = new QTimer(this);
    marchTimer->setInterval(100);
    connect(marchTimer, &QTimer::timeout, this, &SpotRegionGraphicsObject::march);
    setAcceptHoverEvents(true);
    setCursor(Qt::OpenHandCursor);
}

void SpotRegionGraphicsObject::setPath(const QPainterPath& path)
{
    // boundingRect is taken from the outline item, so the scene has to be told before that item's
    // path changes. pathChanged comes last, when path() already returns the new outline.
    prepareGeometryChange();
    outlineItem->setPath(path);
    dashItem->setPath(path);
    emit pathChanged();
}

QPainterPath SpotRegionGraphicsObject::path() const
{
    return outlineItem->path();
}

bool SpotRegionGraphicsObject::isMarching() const
{
    return marchTimer->isActive();
}

void SpotRegionGraphicsObject::updateShown()
{
    const bool shown = layerShown && policyShown;
    setVisible(shown);
    // The timer runs only while the region is both visible and active, so hidden or idle regions
    // cause no repaints.
    if (shown && active)
        marchTimer->start();
    else
        marchTimer->stop();
}

void SpotRegionGraphicsObject::setActive(bool on)
{
    if (on == active)
        return;
    active = on;
    // The active target is drawn at double width; its dashes stay 6 pixels.
    const bool wide = target && on;
    outlinePen.setWidth(wide ? 2 : 1);
    dashPen.setWidth(wide ? 2 : 1);
    // Dash lengths count in pen widths: 3 at width 2 and 6 at width 1 both come to 6 pixels.
    dashPen.setDashPattern(wide ? QVector<qreal>{3, 3} : QVector<qreal>{6, 6});
    outlineItem->setPen(outlinePen);
    dashItem->setPen(dashPen);
    updateShown();
}

void SpotRegionGraphicsObject::setLayerShown(bool shown)
{
    if (shown == layerShown)
        return;
    layerShown = shown;
    updateShown();
}

void SpotRegionGraphicsObject::setPolicyShown(bool shown)
{
    if (shown == policyShown)
        return;
    policyShown = shown;
    updateShown();
}

void SpotRegionGraphicsObject::setInteractive(bool on)
{
    if (on == interactive)
        return;
    interactive = on;
    setAcceptHoverEvents(on);
    setCursor(on ? Qt::OpenHandCursor : Qt::BlankCursor);
}

void SpotRegionGraphicsObject::setShowDebugFrame(bool show)
{
    if (show == showDebugFrame)
        return;
    showDebugFrame = show;
    update();
}

QRectF SpotRegionGraphicsObject::boundingRect() const
{
    // The fixed square keeps the origin inside the box, so the debug point at (0, 0) is covered
    // even when the path lies elsewhere or is empty.
    return outlineItem->boundingRect().united(QRectF(-5, -5, 10, 10));
}

QPainterPath SpotRegionGraphicsObject::shape() const
{
    return outlineItem->shape();
}

void SpotRegionGraphicsObject::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!showDebugFrame)
        return;
    painter->setPen(QPen(active ? Qt::green : Qt::red));
    painter->drawPoint(QPointF(0, 0));
    painter->drawRect(boundingRect());
}

void SpotRegionGraphicsObject::march()
{
    // Adding 11 modulo 12 steps back by one without going negative: 0 becomes 11, then 10. Twelve
    // units are one full period of the 6-6 pattern and two of the 3-3 pattern, so the wrap shows
    // no jump in either.
    const int step = marchForward ? 1 : 11;
    dashPen.setDashOffset(double((int(dashPen.dashOffset() + step)) % 12));
    dashItem->setPen(dashPen);
}

void SpotRegionGraphicsObject::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    emit hoverEnter(index);
}

void SpotRegionGraphicsObject::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    emit hoverLeave(index);
}

void SpotRegionGraphicsObject::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    emit contextMenu(index, event);
}

void SpotRegionGraphicsObject::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!interactive || !(event->buttons() & Qt::LeftButton))
        return;
    grabMouse();
    setCursor(Qt::ClosedHandCursor);
    pressed = true;
    pressPos = event->pos();
    pressScenePos = event->scenePos();
}

void SpotRegionGraphicsObject::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragging && (pressed || active)) {
        const bool far = (event->pos() - pressPos).manhattanLength() >= QApplication::startDragDistance();
        // An active region starts its drag on the first move; an inactive one has to pass the
        // platform's drag distance, so that a slightly shaky click stays a click. Clearing pressed
        // here keeps the release from also reporting a click.
        if (active || far) {
            dragging = true;
            pressed = false;
            setCursor(Qt::BlankCursor);
            // From where the press grabbed it: the region then follows the
            // pointer without losing the first step of the move.
            emit moveBegin(index, pressScenePos);
        }
    }
    if (dragging)
        emit move(index, event->scenePos());
}

void SpotRegionGraphicsObject::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!interactive)
        return;
    ungrabMouse();
    setCursor(Qt::OpenHandCursor);
    if (dragging) {
        pressPos = QPointF(0, 0);
        dragging = false;
        emit moveEnd(index, event->scenePos());
    } else if (pressed) {
        pressed = false;
        // Letting go outside the box abandons the click. The test uses the bounding box, not the
        // exact shape.
        if (boundingRect().contains(event->pos()))
            emit clicked(index);
    }
}
