/*
 * Paints a grid that spreads from the centre of the area given to setArea, clipped to that area.
 */
#include "StraightenGridItem.h"

#include <QPainter>

StraightenGridItem::StraightenGridItem(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    // Takes no buttons, so presses go to whatever lies beneath the grid.
    setAcceptedMouseButtons(Qt::NoButton);
    setZValue(9);
}

void StraightenGridItem::setArea(const QRectF& sceneRect)
{
    prepareGeometryChange();
    shown = sceneRect;
    update();
}

QRectF StraightenGridItem::boundingRect() const
{
    return shown.adjusted(-1, -1, 1, 1);
}

void StraightenGridItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (shown.isEmpty())
        return;
    painter->save();
    // Cuts off a dark twin that falls past the edge. The dark pass comes first, so the light lines
    // lie on top.
    painter->setClipRect(shown);
    // From the centre out, so that the middle lines sit on the middle.
    const QPointF c = shown.center();
    for (const auto& [colour, offset] : {std::make_pair(QColor(64, 64, 64, 128), 1.0),
                                         std::make_pair(QColor(224, 224, 224, 160), 0.0)}) {
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        painter->setPen(pen);
        // Each step draws a line and its mirror image about the centre: for an area from 0 to 120
        // the lines fall at 60, then at 110 and 10.
        for (double x = c.x(); x < shown.right(); x += kSpacing)
            for (const double at : {x, 2 * c.x() - x})
                painter->drawLine(QPointF(at + offset, shown.top()), QPointF(at + offset, shown.bottom()));
        for (double y = c.y(); y < shown.bottom(); y += kSpacing)
            for (const double at : {y, 2 * c.y() - y})
                painter->drawLine(QPointF(shown.left(), at + offset), QPointF(shown.right(), at + offset));
    }
    painter->restore();
}
