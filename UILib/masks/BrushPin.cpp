/*
 * Paints a marker for a layer's mask and turns mouse action on it into signals that carry the
 * layer number. A press arms the pin; from there it becomes either a drag, reported with moveLayer
 * and ended with moveCommitLayer, or a click, reported with activateLayer. The flags isPressed and
 * dragging hold that state between the three mouse handlers.
 */
#include "BrushPin.h"

#include "ToolCursors.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

BrushPin::BrushPin(QGraphicsItem* parent) : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    // Without this flag Qt sends no ItemPositionHasChanged, and itemChange could not hide or show
    // the pin when it is moved.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
    setAcceptHoverEvents(true);
    setCursor(Qt::OpenHandCursor);
    setZValue(50);
}

QRectF BrushPin::boundingRect() const
{
    return QRectF(-9, -9, 18, 18);
}

void BrushPin::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Loaded once for every pin (and kept to the end: pins outlive no app).
    // The pin of the constraint being painted is the filled one.
    static const QPixmap* const filled = new QPixmap(ToolCursors::image(QStringLiteral("brush-cursor")));
    static const QPixmap* const outline = new QPixmap(ToolCursors::image(QStringLiteral("brush-outline")));
    const QPixmap& picture = highlighted ? *filled : *outline;
    painter->drawPixmap(boundingRect(), picture, QRectF(QPointF(0, 0), picture.size()));
}

void BrushPin::setActive(bool isActive)
{
    if (active == isActive)
        return;
    prepareGeometryChange();
    active = isActive;
    update();
}

void BrushPin::setHighlighted(bool isHighlighted)
{
    if (highlighted == isHighlighted)
        return;
    highlighted = isHighlighted;
    update();
}

void BrushPin::setShown(bool isShown)
{
    shown = isShown;
    updateVisibility();
}

void BrushPin::setToolVisible(bool visible)
{
    toolVisible = visible;
    updateVisibility();
}

void BrushPin::updateVisibility()
{
    const bool nowhere = qFuzzyCompare(pos().x(), -1.0) && qFuzzyCompare(pos().y(), -1.0);
    // All three conditions must hold: a pin switched on with setShown stays hidden while the tool
    // is off.
    setVisible(!nowhere && shown && toolVisible);
}

QVariant BrushPin::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged)
        updateVisibility();
    return QGraphicsObject::itemChange(change, value);
}

void BrushPin::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
}

void BrushPin::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    grabMouse();
    setCursor(Qt::ClosedHandCursor);
    isPressed = true;
    pressPosition = event->pos();
    // The cursor's distance from the pin's origin, taken off again in mouseMoveEvent so the pin
    // does not jump: a pin at (100, 50) pressed at (103, 52) gives (3, 2), and a move to (110, 60)
    // reports (107, 58).
    grabOffset = event->scenePos() - scenePos();
    emit pressed(pinLayer);
}

void BrushPin::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!dragging) {
        if (!isPressed)
            return;
        // An active pin drags on the first move; an inactive one waits for the platform's drag
        // distance, so a slightly shaky click still activates its layer.
        if (active || (event->pos() - pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
            dragging = true;
            isPressed = false;
        } else
            return;
    }
    emit moveLayer(pinLayer, event->scenePos() - grabOffset);
}

void BrushPin::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    ungrabMouse();
    setCursor(Qt::OpenHandCursor);
    if (dragging) {
        dragging = false;
        pressPosition = QPointF();
        grabOffset = QPointF();
        emit moveCommitLayer(pinLayer, event->scenePos());
        return;
    }
    if (isPressed) {
        isPressed = false;
        if (boundingRect().contains(event->pos()) && !active)
            emit activateLayer(pinLayer);
    }
}
