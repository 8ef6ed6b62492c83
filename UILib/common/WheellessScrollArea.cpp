/*
 * Ignores wheel events, so Qt passes them to the parent widget.
 */
#include "WheellessScrollArea.h"

#include <QWheelEvent>

void WheellessScrollArea::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}
