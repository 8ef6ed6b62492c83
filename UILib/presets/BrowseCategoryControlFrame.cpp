#include "BrowseCategoryControlFrame.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

BrowseCategoryControlFrame::BrowseCategoryControlFrame(QGraphicsItem* parent) : QGraphicsWidget(parent) {}

void BrowseCategoryControlFrame::setText(const QString& text)
{
    text_ = text;
    update();
}

void BrowseCategoryControlFrame::setExpanded(bool expanded)
{
    expanded_ = expanded;
    update();
}

void BrowseCategoryControlFrame::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF area = rect();
    painter->fillRect(area, QColor(50, 50, 50));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(200, 200, 200));
    const qreal y = area.height() / 2;
    painter->drawPolygon(expanded_ ? QPolygonF({QPointF(6, y - 3), QPointF(14, y - 3), QPointF(10, y + 3)})
                                   : QPolygonF({QPointF(7, y - 4), QPointF(13, y), QPointF(7, y + 4)}));
    painter->setPen(QColor(220, 220, 220));
    painter->drawText(area.adjusted(20, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

void BrowseCategoryControlFrame::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // Only a plain click opens or closes: a right click is for the menu.
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier)
        emit toggled(this);
}

void BrowseCategoryControlFrame::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    emit contextMenuRequested(this, event->screenPos());
}
