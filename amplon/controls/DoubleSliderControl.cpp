#include "DoubleSliderControl.h"

#include "CustomSlider.h"
#include "DoubleSpinBox.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace amplon {

namespace {

int const kSteps = 1000;

} // namespace

DoubleSliderControl::DoubleSliderControl(int key, QString const& label, QString const& toolTip, double low, double high)
    : parameterKey(key), minimum(low), maximum(high)
{
    setToolTip(toolTip);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    caption = new QLabel(label, this);
    field = new DoubleSpinBox(this);
    // Digits as typed anywhere: a point, whatever the desktop's language.
    field->setLocale(QLocale::c());
    field->setRange(low, high);
    field->setDecimals(2);
    field->setKeyboardTracking(false);
    top->addWidget(caption, 1);
    top->addWidget(field);
    slider = new CustomSlider(Qt::Horizontal, this);
    slider->setFocusPolicy(Qt::NoFocus);
    slider->setRange(0, kSteps);
    layout->addLayout(top);
    layout->addWidget(slider);
    connect(slider, &QSlider::valueChanged, this, &DoubleSliderControl::sliderMoved);
    connect(field, &QDoubleSpinBox::editingFinished, this, &DoubleSliderControl::fieldEdited);
}

DoubleSliderControl::~DoubleSliderControl()
{
    // The field leaving focus while the row closes reports nothing here.
    disconnect(field, nullptr, this, nullptr);
    disconnect(slider, nullptr, this, nullptr);
}

double DoubleSliderControl::valueAt(int position) const
{
    return minimum + (maximum - minimum) * double(position) / kSteps;
}

double DoubleSliderControl::value() const
{
    return field->value();
}

void DoubleSliderControl::sliderMoved(int position)
{
    if (showing)
        return;
    double const v = valueAt(position);
    {
        QSignalBlocker const blocker(field);
        field->setValue(v);
    }
    emit ValueChanged(parameterKey, v);
}

void DoubleSliderControl::fieldEdited()
{
    if (showing)
        return;
    double const v = field->value();
    {
        QSignalBlocker const blocker(slider);
        slider->setValue(int(std::lround((v - minimum) / (maximum - minimum) * kSteps)));
    }
    emit ValueChanged(parameterKey, v);
}

void DoubleSliderControl::SetValueWithKey(int key, QVariant value)
{
    if (key != parameterKey)
        return;
    double const v = std::clamp(value.toDouble(), minimum, maximum);
    showing = true;
    field->setValue(v);
    slider->setValue(int(std::lround((v - minimum) / (maximum - minimum) * kSteps)));
    showing = false;
}

} // namespace amplon
