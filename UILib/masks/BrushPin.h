#pragma once

#include <QGraphicsObject>

// The marker of one layer's mask (of one of its colour constraints) at the
// point where its painting started. Pressing it makes its layer's mask the
// one edited; dragging it moves that mask's brush strokes.
class BrushPin : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit BrushPin(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    int layer() const { return pinLayer; }
    void setLayer(int layer) { pinLayer = layer; }
    bool isActive() const { return active; }
    void setActive(bool active);
    bool isHighlighted() const { return highlighted; }
    void setHighlighted(bool highlighted);
    // (-1, -1) is no place: the pin stays hidden there.
    void setShown(bool shown);
    void setToolVisible(bool visible);
    void updateVisibility();

signals:
    void pressed(int layer);
    void activateLayer(int layer);
    void moveLayer(int layer, QPointF scenePos);
    void moveCommitLayer(int layer, QPointF scenePos);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    int pinLayer = -1;
    bool active = false;
    bool highlighted = false;
    bool shown = true;
    bool toolVisible = true;
    bool isPressed = false;
    bool dragging = false;
    QPointF pressPosition;
    QPointF grabOffset;
};
