/*
 * Gives the integer field its own line edit and settles typed text before the base class handles
 * the lost focus and emits editingFinished.
 */
#include "IntSpinBox.h"

#include <algorithm>

#include "IntLineEdit.h"

namespace amplon {

IntSpinBox::IntSpinBox(QWidget* parent) : SteppingSpinBox<QSpinBox>(parent)
{
    setLineEdit(new IntLineEdit(this));
}

void IntSpinBox::focusOutEvent(QFocusEvent* event)
{
    bool ok = false;
    int const typed = QLocale::c().toInt(lineEdit()->text().trimmed(), &ok);
    if (ok && typed != value())
        setValue(std::clamp(typed, minimum(), maximum()));
    lineEdit()->deselect();
    QSpinBox::focusOutEvent(event);
}

} // namespace amplon
