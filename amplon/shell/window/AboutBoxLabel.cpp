/*
 * Turns a left press and release inside the label into clicked, remembering the press between the
 * two handlers.
 */
#include "AboutBoxLabel.h"

#include <QMouseEvent>

namespace amplon {

void AboutBoxLabel::mousePressEvent(QMouseEvent* event)
{
    pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void AboutBoxLabel::mouseReleaseEvent(QMouseEvent* event)
{
    bool const click = pressed && event->button() == Qt::LeftButton && rect().contains(event->pos());
    pressed = false;
    QLabel::mouseReleaseEvent(event);
    // Emitted last, because a receiver may close the dialog.
    if (click)
        emit clicked();
}

} // namespace amplon
