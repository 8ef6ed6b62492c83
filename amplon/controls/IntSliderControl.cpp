/*
 * Joins a slider and an integer field that hold the same number, so no conversion is needed. A
 * change on either side emits ValueChanged and is copied to the other with signals held back;
 * SetValueWithKey sets both and emits no ValueChanged.
 */
#include "IntSliderControl.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include "CustomSlider.h"
#include "IntSpinBox.h"

namespace amplon {

IntSliderControl::IntSliderControl(int key, QString const& label, QString const& toolTip, int low, int high)
    : SliderControl(key, label, toolTip), minimum(low), maximum(high)
{
    spinBox = new IntSpinBox;
    spinBox->setRange(low, high);
    placeField(spinBox, low, high);
    connect(slider, &QSlider::valueChanged, this, &IntSliderControl::OnSliderValueChanged);
    connect(spinBox->edit(), &QLineEdit::textChanged, this, &IntSliderControl::partialChange);
    connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntSliderControl::onSpinBoxChanged);
    connect(spinBox, &QSpinBox::editingFinished, this, &IntSliderControl::EmitUndoStep);
}

void IntSliderControl::OnSliderValueChanged(int val)
{
    spinBox->setFocus(Qt::TabFocusReason);
    emit ValueChanged(parameterKey, val);
    {
        // Unblocked, setValue would reach onSpinBoxChanged and emit ValueChanged a second time for
        // the same move.
        QSignalBlocker const blocker(spinBox);
        spinBox->setValue(val);
    }
    spinBox->edit()->setCursorPosition(0);
    spinBox->selectAll();
}

void IntSliderControl::onSpinBoxChanged(int value)
{
    emit ValueChanged(parameterKey, value);
    setSliderQuietly(value);
    spinBox->selectAll();
}

// In a range of 0 to 200, typing 120 takes the slider to 1, 12 and then 120. Empty text does not
// parse and leaves it where it is.
void IntSliderControl::partialChange(QString const& text)
{
    bool ok = false;
    int const typed = QLocale::c().toInt(text.trimmed(), &ok);
    if (!ok)
        return;
    setSliderQuietly(typed);
}

void IntSliderControl::SetValueWithKey(int in_key, QVariant value)
{
    if (in_key != parameterKey)
        return;
    int const v = value.toInt();
    setSliderQuietly(v);
    QSignalBlocker const blocker(spinBox);
    spinBox->setValue(v);
}

} // namespace amplon
