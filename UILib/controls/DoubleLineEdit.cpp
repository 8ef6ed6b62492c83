/*
 * Offers each key to IntLineEdit's undo forwarding first; QLineEdit gets what that declines.
 */
#include "DoubleLineEdit.h"

#include "IntLineEdit.h"

DoubleLineEdit::DoubleLineEdit(QWidget* parent) : QLineEdit(parent) {}

void DoubleLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!IntLineEdit::forwardUndoKeys(this, event))
        QLineEdit::keyPressEvent(event);
}
