/*
 * Catches Ctrl+Z and Ctrl+Y before the line edit acts on them and sends them two parents up; other
 * keys take the normal way.
 */
#include "IntLineEdit.h"

#include <QApplication>
#include <QKeyEvent>

namespace amplon {

namespace {

bool ForwardUndoKeys(QWidget* field, QKeyEvent* event)
{
    if (event->isAutoRepeat() || !(event->modifiers() & Qt::ControlModifier) ||
        (event->key() != Qt::Key_Z && event->key() != Qt::Key_Y))
        return false;
    QWidget* parent = field->parentWidget();
    QWidget* grandparent = parent ? parent->parentWidget() : nullptr;
    if (grandparent)
    {
        // The grandparent gets its own copy, so whether it ignores the key does not change the
        // original, which counts as handled.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
        QApplication::sendEvent(grandparent, &copy);
    }
    event->accept();
    return true;
}

} // namespace

void IntLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardUndoKeys(this, event))
        QLineEdit::keyPressEvent(event);
}

} // namespace amplon
