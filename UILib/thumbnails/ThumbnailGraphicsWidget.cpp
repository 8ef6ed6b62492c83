#include "ThumbnailGraphicsWidget.h"

ThumbnailGraphicsWidget::ThumbnailGraphicsWidget(QGraphicsItem* parent) : QGraphicsObject(parent)
{
}

void ThumbnailGraphicsWidget::setGeometry(const QRectF& rect)
{
    setPos(rect.topLeft());
    if (rect.size() == m_size)
        return;
    prepareGeometryChange();
    m_size = rect.size();
}

QRectF ThumbnailGraphicsWidget::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void ThumbnailGraphicsWidget::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}
