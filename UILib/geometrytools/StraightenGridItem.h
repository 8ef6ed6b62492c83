#pragma once

#include <QGraphicsItem>

// Straightening gridlines over the shown image, for the older Transform
// panel: light lines a fixed number of view pixels apart, each with a dark
// twin beside it so that they show on any picture. It draws only.
class StraightenGridItem : public QGraphicsItem
{
public:
    static constexpr int kSpacing = 50;

    explicit StraightenGridItem(QGraphicsItem* parent = nullptr);

    // The shown image in scene coordinates.
    void setArea(const QRectF& sceneRect);
    QRectF area() const { return shown; }

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF shown;
};
