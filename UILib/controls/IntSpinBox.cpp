/*
 * Adjusts QSpinBox's mouse, wheel, key and focus handling so that editingFinished marks the end of
 * an interaction, while the base class still does the stepping and showing.
 */
#include "IntSpinBox.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

IntSpinBox::IntSpinBox(QWidget* parent) : QSpinBox(parent) {}

void IntSpinBox::mouseReleaseEvent(QMouseEvent* event)
{
    // During a release buttons() holds only the buttons still down, so letting go of the left one
    // passes this test.
    if (!(event->buttons() & Qt::LeftButton))
        emit editingFinished();
    QSpinBox::mouseReleaseEvent(event);
}

void IntSpinBox::wheelEvent(QWheelEvent* event)
{
    // An ignored wheel event travels on to the parent widget.
    event->ignore();
}

void IntSpinBox::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        if (event->key() == Qt::Key_Up) {
            // stepBy multiplies only single steps, so this 10 does not become 100 while Shift is
            // down.
            stepBy(10);
            return;
        }
        if (event->key() == Qt::Key_Down) {
            stepBy(-10);
            return;
        }
    }
    QSpinBox::keyPressEvent(event);
}

void IntSpinBox::keyReleaseEvent(QKeyEvent* event)
{
    QSpinBox::keyReleaseEvent(event);
    // A held key sends repeated releases; only the real one ends the interaction.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown)
        emit editingFinished();
}

void IntSpinBox::focusOutEvent(QFocusEvent* event)
{
    bool parsed = false;
    int typed = lineEdit()->text().toInt(&parsed, 10);
    // Text that is no plain decimal number counts as 0 and is then clamped: in a range of 5 to 50
    // an emptied field becomes 5.
    if (!parsed)
        typed = 0;
    if (typed != value())
        setValue(std::clamp(typed, minimum(), maximum()));
    lineEdit()->deselect();
    QSpinBox::focusOutEvent(event);
}

void IntSpinBox::stepBy(int steps)
{
    if ((steps == 1 || steps == -1) && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        steps *= 10;
    QSpinBox::stepBy(steps);
}
