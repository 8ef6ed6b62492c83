/*
 * Emits a signal on double-click without calling QSlider's own handler.
 */
#include "Slider.h"

Slider::Slider(QWidget* parent) : QSlider(parent) {}

void Slider::mouseDoubleClickEvent(QMouseEvent*)
{
    emit doubleClicked();
}
