/*
 * Adds signals for Escape and focus loss to a line edit, and lets a stored size replace its hint.
 */
#include "CustomLineEdit.h"

#include <QKeyEvent>

CustomLineEdit::CustomLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setProperty("CustomLineEdit", true);
}

QSize CustomLineEdit::sizeHint() const
{
    // Both dimensions must be set; one negative value brings back the standard hint.
    if (sizeHint_.width() >= 0 && sizeHint_.height() >= 0)
        return sizeHint_;
    return QLineEdit::sizeHint();
}

void CustomLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit cancelled();
    QWidget::keyReleaseEvent(event);
}

void CustomLineEdit::focusOutEvent(QFocusEvent* event)
{
    emit lostFocus(this);
    QLineEdit::focusOutEvent(event);
}
