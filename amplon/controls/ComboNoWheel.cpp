/*
 * Passes wheel events on to the parent widget by ignoring them.
 */
#include "ComboNoWheel.h"

#include <QWheelEvent>

namespace amplon {

void ComboNoWheel::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace amplon
