/*
 * Turns mouse input on a round target into move, rotate and reset signals. Hovering decides
 * whether the pointer is on the handle or the centre, and press, move and release then work from
 * those two flags instead of testing the position again. The begin signal waits for the first move
 * after a press, and endGesture() sends the matching end signal. The item changes neither its
 * position nor its angle during a drag: the owner answers the signals, calling setAngle() to turn
 * the handle.
 */
#include "PositionRotationGraphicsItem.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QLineF>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Created on first use, because a QPixmap needs the running GUI application. The hot spot is the
// top left corner here, while panCursor() takes Qt's default, the centre.
const QCursor& arrowHeadCursor()
{
    static const QCursor cursor(QPixmap(QStringLiteral(":/res/arrow_head_16_cursor.png")), 0, 0);
    return cursor;
}

const QCursor& panCursor()
{
    static const QCursor cursor(QPixmap(QStringLiteral(":/res/pan_16_cursor.png")));
    return cursor;
}

const QPixmap& placementImage()
{
    static const QPixmap image(QStringLiteral(":/res/vignette-placement.png"));
    return image;
}

double distance(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length();
}

} // namespace

PositionRotationGraphicsItem::PositionRotationGraphicsItem(QGraphicsItem* parent)
    : QGraphicsObject(parent), gradient_(0, 0, 0, 1)
{
    gradient_.setColorAt(0, QColor("#cccccc"));
    gradient_.setColorAt(1, QColor("#666666"));
    // In bounding-box coordinates the gradient runs from light at the top of the drawn shape to
    // dark at its bottom, whatever the handle's place or size.
    gradient_.setCoordinateMode(QGradient::ObjectBoundingMode);
    setToolTip(tr("Drag center to move, drag handle to rotate, and double-click either to reset"));
    setAcceptHoverEvents(true);
}

void PositionRotationGraphicsItem::setAngle(double angle)
{
    if (angle == angle_)
        return;
    angle_ = angle;
    update();
}

// For a parent of 400 x 200 at the origin, the point (300, 50) lies (100, -50) from the centre and
// gives (0.5, -0.5). A side without extent gives 0 instead of a division by zero.
QPointF PositionRotationGraphicsItem::toNormalized(const QPointF& point) const
{
    if (!parentItem())
        return QPointF();
    const QRectF bounds = parentItem()->boundingRect();
    const QPointF half(bounds.width() / 2, bounds.height() / 2);
    const QPointF offset = point - bounds.center();
    const double x = half.x() > 0 ? offset.x() / half.x() : 0.0;
    const double y = half.y() > 0 ? offset.y() / half.y() : 0.0;
    return QPointF(qBound(-range_, x, range_), qBound(-range_, y, range_));
}

// Reverses toNormalized() but does not clamp, so values beyond the range map to points further
// out.
QPointF PositionRotationGraphicsItem::fromNormalized(const QPointF& point) const
{
    if (!parentItem())
        return QPointF();
    const QRectF bounds = parentItem()->boundingRect();
    return bounds.center() + QPointF(point.x() * bounds.width() / 2, point.y() * bounds.height() / 2);
}

QRectF PositionRotationGraphicsItem::boundingRect() const
{
    // The origin is the middle of the target, so distances and angles can be measured from (0, 0).
    return QRectF(-size_ / 2, -size_ / 2, size_, size_);
}

QPointF PositionRotationGraphicsItem::handlePoint() const
{
    // Integer division makes this 6 - 50 = -44, so the handle sits at (0, -44) for angle 0 and at
    // (44, 0) for 90 degrees.
    return QTransform().rotate(angle_).map(QPointF(0, handleSize_ / 2 - size_ / 2));
}

// The radius is 50 - 6 = 44, which reaches the middle of the handle. The two areas overlap, so
// callers must test the handle first.
bool PositionRotationGraphicsItem::isOverCentre(const QPointF& position) const
{
    return distance(position, QPointF()) <= size_ / 2 - handleSize_ / 2;
}

bool PositionRotationGraphicsItem::isOverHandle(const QPointF& position) const
{
    return distance(position, handlePoint()) <= handleSize_ / 2;
}

double PositionRotationGraphicsItem::angleOf(const QPointF& position, bool shift)
{
    // QLineF measures counter-clockwise, so going from the pointer to straight up equals the
    // clockwise angle from up to the pointer: a point on the right gives 90.
    double angle = QLineF(QPointF(), position).angleTo(QLineF(QPointF(), QPointF(0, -1)));
    if (shift) {
        // 100 snaps to 90; 350 rounds to 360, which the loop brings back to 0.
        angle = std::round(angle / 45.0) * 45.0;
        while (angle >= 360.0)
            angle -= 360.0;
    }
    return angle;
}

void PositionRotationGraphicsItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    overCentre_ = isOverCentre(event->pos());
    overHandle_ = isOverHandle(event->pos());
    if (overHandle_)
        setCursor(arrowHeadCursor());
    else if (overCentre_)
        setCursor(panCursor());
    else
        unsetCursor();
}

void PositionRotationGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton || !(overHandle_ || overCentre_))
        return;
    grabMouse();
    // Kept in scene coordinates, which stay fixed when the owner moves the item during the drag.
    pressPosition_ = event->scenePos();
    pressed_ = true;
}

void PositionRotationGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!(overHandle_ || overCentre_) || !pressed_)
        return;
    // Releasing the left button or adding another one ends the gesture here too.
    if (event->buttons() != Qt::LeftButton) {
        endGesture();
        return;
    }
    // A click without movement therefore sends neither a begin nor an end signal.
    if (!dragging_) {
        dragging_ = true;
        if (overHandle_)
            emit rotateBegin();
        else
            emit moveBegin(event->modifiers());
    }
    if (overHandle_) {
        const double angle = angleOf(event->pos(), event->modifiers() & Qt::ShiftModifier);
        if (angle != angle_)
            emit rotateAngle(angle);
    } else {
        // The delta counts from the press, not from the last move: going 10 and then 5 to the
        // right reports 10, then 15. The owner must add it to the starting position.
        emit moveDelta(event->scenePos() - pressPosition_, event->modifiers());
    }
}

void PositionRotationGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (pressed_)
        endGesture();
}

// Sends the same end signal as a release if a drag had begun.
void PositionRotationGraphicsItem::cancelDrag()
{
    endGesture();
}

void PositionRotationGraphicsItem::endGesture()
{
    ungrabMouse();
    pressPosition_ = QPointF();
    pressed_ = false;
    if (!dragging_)
        return;
    // Cleared before the signals, so a slot that calls cancelDrag() causes no second end signal.
    dragging_ = false;
    if (overHandle_)
        emit rotateEnd();
    else if (overCentre_)
        emit moveEnd();
}

// Tests the position afresh. The base class is not called, as it would pass the event to
// mousePressEvent() and start a gesture.
void PositionRotationGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (isOverHandle(event->pos()))
        emit rotateReset();
    else if (isOverCentre(event->pos()))
        emit moveReset();
}

QVariant PositionRotationGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt reports this before the change takes effect, so during the signal parentItem() is still
    // the old parent.
    if (change == ItemParentChange && !value.value<QGraphicsItem*>())
        emit orphaned();
    return QGraphicsObject::itemChange(change, value);
}

void PositionRotationGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QPixmap& image = placementImage();
    painter->drawPixmap(QPointF(-image.width() / 2, -image.height() / 2), image);
    const QRectF ring = boundingRect().adjusted(handleSize_ / 2, handleSize_ / 2, -handleSize_ / 2, -handleSize_ / 2);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor("#999999"), 2));
    painter->drawEllipse(ring);
    // The thin light stroke over the wider dark one leaves a darker edge on both sides of the
    // ring.
    painter->setPen(QPen(QColor("#cccccc"), 1));
    painter->drawEllipse(ring);
    painter->setPen(QPen(Qt::black));
    painter->setBrush(gradient_);
    // Only the handle's centre is rotated, not the painter, so its shading keeps coming from
    // above.
    const QPointF centre = QTransform().rotate(angle_).map(QPointF(0.5, handleSize_ / 2 + 0.5 - size_ / 2));
    painter->drawEllipse(centre, handleSize_ / 2, handleSize_ / 2);
}
