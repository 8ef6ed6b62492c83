/*
 * Gives the decimal field its own line edit and drops the text selection when focus leaves.
 */
#include "DoubleSpinBox.h"

#include "DoubleLineEdit.h"

namespace amplon {

DoubleSpinBox::DoubleSpinBox(QWidget* parent) : SteppingSpinBox<QDoubleSpinBox>(parent)
{
    setLineEdit(new DoubleLineEdit(this));
}

void DoubleSpinBox::focusOutEvent(QFocusEvent* event)
{
    lineEdit()->deselect();
    QDoubleSpinBox::focusOutEvent(event);
}

} // namespace amplon
