/*
 * Turns the painter's antialiasing hint on before QGraphicsPathItem does the drawing, so the path
 * is painted with it.
 */
#include "AntialiasedGraphicsPathItem.h"

#include <QPainter>

AntialiasedGraphicsPathItem::AntialiasedGraphicsPathItem(QGraphicsItem* parent) : QGraphicsPathItem(parent) {}

void AntialiasedGraphicsPathItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsPathItem::paint(painter, option, widget);
}
