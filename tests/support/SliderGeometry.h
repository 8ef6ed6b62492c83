/*
 * Asks a slider's own style for the rectangles of its groove and handle, in the slider's own
 * coordinates. Each query builds a fresh option from the widget's present state, so a rectangle
 * kept from before a move or resize may be out of date.
 */
#pragma once

#include <QRect>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

// Where a slider's groove and handle are, as its style lays them out for
// the slider as it stands.
namespace SliderGeometry {

// Copies the state by hand because QSlider::initStyleOption is protected.
inline QStyleOptionSlider optionOf(const QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    // Differs from the value while the handle is dragged with tracking off.
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    // initFrom doesn't know the orientation, and some styles read this flag.
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

inline QRect groove(const QSlider* slider)
{
    const QStyleOptionSlider option = optionOf(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
}

inline QRect handle(const QSlider* slider)
{
    const QStyleOptionSlider option = optionOf(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

} // namespace SliderGeometry
