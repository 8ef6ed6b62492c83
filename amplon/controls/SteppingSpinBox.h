#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace amplon {

// What the slider rows' value fields share over a Qt spin box: digits in
// the C locale whatever the desktop's, Shift steps by 10, the wheel is
// left to the pane, and a step key or arrow click let go ends the edit
// (one undo step).
template <typename Box>
class SteppingSpinBox : public Box
{
public:
    explicit SteppingSpinBox(QWidget* parent) : Box(parent)
    {
        Box::setLocale(QLocale::c());
        Box::setFocusPolicy(Qt::StrongFocus);
    }

    // The text field, for the row that follows the digits being typed.
    QLineEdit* edit() const { return Box::lineEdit(); }

    void stepBy(int steps) override
    {
        bool const shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
        Box::stepBy((steps == 1 || steps == -1) && shift ? steps * 10 : steps);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if ((event->modifiers() & Qt::ShiftModifier) && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        {
            Box::stepBy(event->key() == Qt::Key_Up ? 10 : -10);
            return;
        }
        Box::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        Box::keyReleaseEvent(event);
        int const key = event->key();
        if (!event->isAutoRepeat() &&
            (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown))
            emit Box::editingFinished();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            emit Box::editingFinished();
        Box::mouseReleaseEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace amplon
