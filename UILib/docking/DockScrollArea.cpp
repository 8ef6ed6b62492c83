/*
 * Hands a copy of a mostly vertical wheel event, axes swapped, to the base class.
 */
#include "DockScrollArea.h"

#include <QWheelEvent>

#include <cstdlib>

DockScrollArea::DockScrollArea(QWidget* parent) : QScrollArea(parent) {}

void DockScrollArea::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    // A tie, such as (0, 0), passes through unchanged.
    if (std::abs(angle.y()) <= std::abs(angle.x())) {
        QScrollArea::wheelEvent(event);
        return;
    }
    event->ignore();
    // An angle of (0, 120) goes on as (120, 0).
    QWheelEvent sideways(event->position(), event->globalPosition(), event->pixelDelta(), QPoint(angle.y(), angle.x()),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source());
    QScrollArea::wheelEvent(&sideways);
}
