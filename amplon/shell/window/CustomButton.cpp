/*
 * Emits doubleClicked before QToolButton handles the same event.
 */
#include "CustomButton.h"

namespace amplon {

void CustomButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked();
    QToolButton::mouseDoubleClickEvent(event);
}

} // namespace amplon
