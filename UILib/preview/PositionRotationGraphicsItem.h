#pragma once

#include <QGraphicsObject>
#include <QLinearGradient>

// An on-image target in the preview: drag its centre to move something and
// the handle on its rim to turn it; a double-click on either resets. It
// reports gestures only; its owner moves it and sets its angle.
class PositionRotationGraphicsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit PositionRotationGraphicsItem(QGraphicsItem* parent = nullptr);

    double range() const { return range_; }
    void setRange(double range) { range_ = range; }
    double angle() const { return angle_; }
    void setAngle(double angle);
    // A point of the parent item as fractions of its half size from its
    // centre, each within +-range; (0, 0) without a parent item.
    QPointF toNormalized(const QPointF& point) const;
    QPointF fromNormalized(const QPointF& point) const;
    bool isPressed() const { return pressed_; }
    void cancelDrag();

    bool isOverCentre(const QPointF& position) const;
    bool isOverHandle(const QPointF& position) const;
    // The clockwise angle from straight up; with Shift in steps of 45 below 360.
    static double angleOf(const QPointF& position, bool shift);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void moveBegin(Qt::KeyboardModifiers modifiers);
    void moveDelta(QPointF dragDelta, Qt::KeyboardModifiers modifiers);
    void moveEnd();
    void moveReset();
    void rotateBegin();
    void rotateAngle(double angle);
    void rotateEnd();
    void rotateReset();
    void orphaned();

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QPointF handlePoint() const;
    void endGesture();

    double range_ = 1.0;
    bool overHandle_ = false;
    bool overCentre_ = false;
    QPointF pressPosition_;
    bool dragging_ = false;
    bool pressed_ = false;
    QLinearGradient gradient_;
    double angle_ = 0.0;
    int size_ = 100;
    int handleSize_ = 13;
};
