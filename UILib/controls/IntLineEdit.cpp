/*
 * Looks at each key press for the undo shortcuts first and leaves the rest to QLineEdit.
 */
#include "IntLineEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>

IntLineEdit::IntLineEdit(QWidget* parent) : QLineEdit(parent) {}

bool IntLineEdit::forwardUndoKeys(QWidget* widget, QKeyEvent* event)
{
    if (event->isAutoRepeat() || !(event->modifiers() & Qt::ControlModifier) ||
        (event->key() != Qt::Key_Y && event->key() != Qt::Key_Z))
        return false;
    QWidget* parent = widget->parentWidget();
    if (QWidget* grandparent = parent ? parent->parentWidget() : nullptr)
        QCoreApplication::sendEvent(grandparent, event);
    // Accepted after the send, since the receiver may have changed the flag. This and the true
    // result hold even without a grandparent, so the field's own undo never sees the key.
    event->accept();
    return true;
}

void IntLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!forwardUndoKeys(this, event))
        QLineEdit::keyPressEvent(event);
}
