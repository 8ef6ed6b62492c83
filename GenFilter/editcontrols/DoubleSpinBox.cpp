/*
 * Turns single steps into steps of ten under Shift and reports a finished edit when the mouse
 * button or a stepping key comes up, not at each step on the way.
 */
#include "DoubleSpinBox.h"

#include "DoubleLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

DoubleSpinBox::DoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setLineEdit(new DoubleLineEdit(this));
    setDecimals(2);
    setSingleStep(1.0);
    setFocusPolicy(Qt::StrongFocus);
}

void DoubleSpinBox::stepBy(int steps)
{
    // Only single steps grow, so a page step of 10 stays 10 under Shift.
    if ((steps == 1 || steps == -1) && (QApplication::keyboardModifiers() & Qt::ShiftModifier))
        steps *= 10;
    QDoubleSpinBox::stepBy(steps);
}

void DoubleSpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    // On a release buttons() holds the buttons still down, so a left click passes this test once
    // its own button is up.
    if (!(event->buttons() & Qt::LeftButton))
        emit editingFinished();
    QDoubleSpinBox::mouseReleaseEvent(event);
}

void DoubleSpinBox::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event goes on to the parent widget and leaves the value alone.
    event->ignore();
}

void DoubleSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier)
    {
        if (event->key() == Qt::Key_Up)
        {
            QDoubleSpinBox::stepBy(10);
            return;
        }
        if (event->key() == Qt::Key_Down)
        {
            QDoubleSpinBox::stepBy(-10);
            return;
        }
    }
    QDoubleSpinBox::keyPressEvent(event);
}

void DoubleSpinBox::keyReleaseEvent(QKeyEvent* event)
{
    QDoubleSpinBox::keyReleaseEvent(event);
    // A held key sends repeated releases; skipping them leaves one editingFinished for the whole
    // hold.
    if (event->isAutoRepeat())
        return;
    switch (event->key())
    {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        emit editingFinished();
        break;
    default:
        break;
    }
}

void DoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->deselect();
    QDoubleSpinBox::focusOutEvent(event);
}
