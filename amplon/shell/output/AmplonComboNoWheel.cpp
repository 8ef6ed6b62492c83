/*
 * Leaves the wheel event unaccepted, so Qt offers it to the parent widget.
 */
#include "AmplonComboNoWheel.h"

#include <QWheelEvent>

namespace amplon {

void AmplonComboNoWheel::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

} // namespace amplon
