/*
 * Fills a layout slot without drawing, keeping its position as a graphics item in step with the
 * rectangle the layout assigns.
 */
#include "GraphicsSpacerItem.h"

GraphicsSpacerItem::GraphicsSpacerItem(QGraphicsItem* parent) : QGraphicsItem(parent)
{
    setGraphicsItem(this);
}

GraphicsSpacerItem::~GraphicsSpacerItem() = default;

QRectF GraphicsSpacerItem::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void GraphicsSpacerItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void GraphicsSpacerItem::setGeometry(const QRectF& rect)
{
    setPos(rect.topLeft());
    if (rect.size() != m_size) {
        // The scene must hear of the change while boundingRect() still returns the old size, so
        // this precedes the assignment.
        prepareGeometryChange();
        m_size = rect.size();
    }
    QGraphicsLayoutItem::setGeometry(rect);
}

QSizeF GraphicsSpacerItem::sizeHint(Qt::SizeHint, const QSizeF&) const
{
    return QSizeF(0, 0);
}
