/*
 * Receives the scene events of the page items it is installed on and hands them to the preview
 * widget, with the page number looked up from the item and the position in that item's
 * coordinates.
 */
#include "ListenerGraphicsItem.h"

#include "AdjustablePrintPreviewWidget.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>

ListenerGraphicsItem::ListenerGraphicsItem(AdjustablePrintPreviewWidget* widget, QGraphicsItem* parent)
    : QGraphicsPixmapItem(parent)
    , widget_(widget)
{
}

bool ListenerGraphicsItem::sceneEventFilter(QGraphicsItem* watched, QEvent* event)
{
    // An item that is not in the page list gives -1 + 1 = 0. A press on page 0 starts no drag,
    // since the widget asks for a page of at least 1 when the hold ends.
    const int page = widget_->pageNumberOf(watched);
    switch (event->type()) {
    case QEvent::GraphicsSceneHoverMove:
        widget_->handlePageHoverMoved(page, static_cast<QGraphicsSceneHoverEvent*>(event)->pos());
        // Hover events go on to the page item; the mouse events below return true and stop here.
        return false;
    case QEvent::GraphicsSceneHoverLeave:
        widget_->handlePageHoverLeft();
        return false;
    case QEvent::GraphicsSceneMousePress:
        widget_->handlePageMousePressed(page, static_cast<QGraphicsSceneMouseEvent*>(event)->pos());
        return true;
    case QEvent::GraphicsSceneMouseMove:
        widget_->handlePageMouseMoved(static_cast<QGraphicsSceneMouseEvent*>(event)->pos());
        return true;
    case QEvent::GraphicsSceneMouseRelease:
        widget_->handlePageMouseReleased();
        return true;
    case QEvent::GraphicsSceneMouseDoubleClick:
        widget_->handlePageDoubleClicked(page, static_cast<QGraphicsSceneMouseEvent*>(event)->pos());
        return true;
    default:
        return false;
    }
}
