/*
 * Gives the inherited rotator the six colour labels and translates between its int values and
 * ColorLabel, in both directions; the label itself lives in the rotator.
 */
#include "ColorLabelPickerGraphicsWidget.h"

#include "RotatorButton.h"

ColorLabelPickerGraphicsWidget::ColorLabelPickerGraphicsWidget(QGraphicsItem* parent)
    : RotatorGraphicsWidget(parent)
{
    qRegisterMetaType<ColorLabelPicker::ColorLabel>("ColorLabelPicker::ColorLabel");
    connect(rotator(), &RotatorButton::valueChanged, this, &ColorLabelPickerGraphicsWidget::onValueChanged);
    connect(rotator(), &RotatorButton::clicked, this, &ColorLabelPickerGraphicsWidget::onClicked);
    // Uses the button picker's own list, so both hold values 0 to 5 in the same order; the ratio
    // is fixed at 1.
    ColorLabelPicker::addItems(rotator(), 1);
}

ColorLabelPicker::ColorLabel ColorLabelPickerGraphicsWidget::colorLabel() const
{
    return ColorLabelPicker::ColorLabel(rotator()->value());
}

void ColorLabelPickerGraphicsWidget::setColorLabel(ColorLabelPicker::ColorLabel colorLabel)
{
    rotator()->setValue(colorLabel);
}

void ColorLabelPickerGraphicsWidget::onValueChanged(int value)
{
    emit colorLabelChanged(ColorLabelPicker::ColorLabel(value));
}

void ColorLabelPickerGraphicsWidget::onClicked(int value)
{
    emit clicked(ColorLabelPicker::ColorLabel(value));
}
