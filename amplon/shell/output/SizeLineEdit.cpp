#include "SizeLineEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace amplon {

namespace {

bool handing = false;

} // namespace

bool SizeLineEdit::handingOn()
{
    return handing;
}

SizeLineEdit::SizeLineEdit(QWidget* parent) : QLineEdit(parent)
{
    for (int key : {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Delete, Qt::Key_Down,
                    Qt::Key_Period, Qt::Key_Enter, Qt::Key_Return, Qt::Key_Escape})
        allowedKeys.insert(key);
}

void SizeLineEdit::keyPressEvent(QKeyEvent* event)
{
    int const key = event->key();
    bool const control = event->modifiers() & Qt::ControlModifier;
    if (!event->isAutoRepeat() && ((control && (key == Qt::Key_Y || key == Qt::Key_Z)) ||
                                   (!control && (key == Qt::Key_A || key == Qt::Key_H || key == Qt::Key_Z))))
    {
        QWidget* around = parentWidget() ? parentWidget()->parentWidget() : nullptr;
        if (around)
        {
            handing = true;
            QCoreApplication::sendEvent(around, event);
            handing = false;
        }
        event->accept();
        return;
    }
    Qt::KeyboardModifiers const typing = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (!event->text().isEmpty() && typing == Qt::NoModifier)
    {
        QChar const c = event->text().at(0);
        // Only ASCII digits: other scripts' digits would parse as 0.
        bool const digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Whole key codes: by their low 16 bits alone Escape would be 0, the
        // code of every key the keyboard map does not know.
        if (!digit && (key == 0 || !allowedKeys.contains(key)))
        {
            event->ignore();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace amplon
