/*
 * Stores the flag before announcing it, so a slot that asks isActive() already gets the new state.
 */
#include "InPreviewParameterControl.h"

InPreviewParameterControl::InPreviewParameterControl(QWidget* parent) : ParameterControl(parent) {}

void InPreviewParameterControl::setActive(bool isActive)
{
    if (active == isActive)
        return;
    active = isActive;
    emit activeChanged(active);
}
