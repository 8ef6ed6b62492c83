/*
 * Brings the pick flag into a graphics scene by filling the base class's rotator with FlagPicker's
 * items. The state is read from and written to that rotator, and its int signals go out again as
 * flag signals.
 */
#include "FlagPickerGraphicsWidget.h"

#include "RotatorButton.h"

FlagPickerGraphicsWidget::FlagPickerGraphicsWidget(QGraphicsItem* parent)
    : RotatorGraphicsWidget(parent)
{
    // No FlagPicker need ever be constructed for this item to exist, so the type is registered
    // here too.
    qRegisterMetaType<FlagPicker::FlagState>("FlagPicker::FlagState");
    connect(rotator(), &RotatorButton::valueChanged, this, &FlagPickerGraphicsWidget::onValueChanged);
    connect(rotator(), &RotatorButton::clicked, this, &FlagPickerGraphicsWidget::onClicked);
    FlagPicker::addItems(rotator(), 1);
}

FlagPicker::FlagState FlagPickerGraphicsWidget::flagState() const
{
    return FlagPicker::FlagState(rotator()->value());
}

void FlagPickerGraphicsWidget::setFlagState(FlagPicker::FlagState flagState)
{
    rotator()->setValue(flagState);
}

void FlagPickerGraphicsWidget::onValueChanged(int value)
{
    emit flagStateChanged(FlagPicker::FlagState(value));
}

void FlagPickerGraphicsWidget::onClicked(int value)
{
    emit clicked(FlagPicker::FlagState(value));
}
