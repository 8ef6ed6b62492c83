/*
 * Keeps a slider and a decimal field on one value and reports a change on either side through
 * ValueChanged. A slider move becomes a value in valueAt; the field's value becomes a position
 * again by rounding, while pushed and half-typed values are cut. Each side is set from the other
 * with signals held back, so that one change is not reported twice.
 */
#include "DoubleSliderControl.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "CustomSlider.h"
#include "DoubleSpinBox.h"

namespace amplon {

namespace {

int const kSteps = 1000;

} // namespace

DoubleSliderControl::DoubleSliderControl(int key, QString const& label, QString const& toolTip, double low, double high)
    : SliderControl(key, label, toolTip), minimum(low), maximum(high)
{
    spinBox = new DoubleSpinBox;
    spinBox->setRange(low, high);
    placeField(spinBox, 0, kSteps);
    connect(slider, &QSlider::valueChanged, this, &DoubleSliderControl::OnSliderValueChanged);
    connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &DoubleSliderControl::OnSpinBoxValueChanged);
    connect(spinBox, &QDoubleSpinBox::editingFinished, this, &DoubleSliderControl::EmitUndoStep);
    connect(spinBox->edit(), &QLineEdit::textChanged, this, &DoubleSliderControl::partialChange);
}

double DoubleSliderControl::valueAt(int position) const
{
    return minimum + (maximum - minimum) * double(position) / kSteps;
}

double DoubleSliderControl::value() const
{
    return spinBox->value();
}

// With a range of 0 to 1, 0.0019 gives 1.9 and so position 1, where OnSpinBoxValueChanged rounds
// it to 2. The range must not be empty, since its width is the divisor.
int DoubleSliderControl::truncatedPosition(double value) const
{
    return int(double(kSteps) / (maximum - minimum) * (value - minimum));
}

void DoubleSliderControl::OnSliderValueChanged(int val)
{
    spinBox->setFocus(Qt::TabFocusReason);
    double const v = valueAt(val);
    emit ValueChanged(parameterKey, v);
    {
        QSignalBlocker const blocker(spinBox);
        spinBox->setValue(v);
    }
    spinBox->setFocus(Qt::OtherFocusReason);
    spinBox->selectAll();
}

void DoubleSliderControl::OnSpinBoxValueChanged(double value)
{
    int const position = int(std::floor((value - minimum) / (maximum - minimum) * kSteps + 0.5));
    setSliderQuietly(std::clamp(position, 0, kSteps));
    emit ValueChanged(parameterKey, value);
}

// Text that does not parse, such as a lone minus sign, leaves the slider alone. ValueChanged is
// not emitted from here.
void DoubleSliderControl::partialChange(QString const& text)
{
    bool ok = false;
    double const typed = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        return;
    setSliderQuietly(truncatedPosition(typed));
}

void DoubleSliderControl::SetValueWithKey(int in_key, QVariant value)
{
    if (in_key != parameterKey)
        return;
    double const v = value.toDouble();
    setSliderQuietly(truncatedPosition(v));
    QSignalBlocker const blocker(spinBox);
    spinBox->setValue(v);
}

} // namespace amplon
