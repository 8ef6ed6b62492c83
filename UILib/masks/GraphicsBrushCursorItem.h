#pragma once

#include <QColor>
#include <QGraphicsItem>

// The brush under the pointer over the preview: the brush circle, the
// feathered edge around it, a plus (or a minus for the eraser) at the centre,
// optionally filled to show the flow and a source-marker disc. Sizes are
// device pixels whatever the zoom. It draws only.
class GraphicsBrushCursorItem : public QGraphicsItem
{
public:
    explicit GraphicsBrushCursorItem(QGraphicsItem* parent = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setDiameter(float diameter);
    void setFeathering(int feathering);
    void setPressure(int pressure);
    void setEraser(bool eraser);
    void setMarker(bool marker);
    void setFilled(bool filled);

    float diameter() const { return innerDiameter; }
    int feathering() const { return featheringPercent; }
    int pressure() const { return pressurePercent; }
    bool isEraser() const { return eraser; }
    bool isFilled() const { return filled; }
    // The fill's alpha for the flow shown while filled.
    static int fillAlpha(int pressure) { return pressure * 255 / 100; }

private:
    void updateBounds();

    QRectF bounds;
    int featheringPercent = 0;
    int pressurePercent = 0;
    float innerDiameter = 0;
    bool eraser = false;
    bool marker = false;
    bool filled = false;
};
