/*
 * Turns pointer travel into slider positions for drags that move the handle from where it stands.
 * press or carryOnFrom sets the base, the pair lastPointer_ and position_; move then advances both
 * with each event, and follow does the same without touching the slider. Until a drag turns
 * relative, move returns false and the handle is left to QSlider.
 */
#include "FineSliderDrag.h"

#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace {

// The slider's style option as QSlider makes it (its own maker is not
// public).
QStyleOptionSlider optionOf(const QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    // Needs the real layout direction, so it comes before direction is overwritten below. A
    // vertical slider counts as upside down unless inverted: its maximum is at the top, while y
    // grows downwards.
    option.upsideDown = slider->orientation() == Qt::Horizontal
                            ? slider->invertedAppearance() != (option.direction == Qt::RightToLeft)
                            : !slider->invertedAppearance();
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return option;
}

} // namespace

double FineSliderDrag::pointerAlong(const QMouseEvent* event) const
{
    return slider_->orientation() == Qt::Horizontal ? event->localPos().x() : event->localPos().y();
}

double FineSliderDrag::positionsPerPixel() const
{
    const QStyleOptionSlider option = optionOf(slider_);
    const QRect groove = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider_);
    const QRect handle = slider_->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider_);
    const bool horizontal = slider_->orientation() == Qt::Horizontal;
    // The travel of the handle, as QSlider maps a drag.
    const int span = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
    // A handle as long as its groove has no travel; zero keeps it still and avoids the division.
    if (span <= 0)
        return 0.0;
    // For a range of 0 to 100, a groove of 210 pixels and a handle of 10, this is 100 / 200 = 0.5
    // positions per pixel; 20 pixels with Shift held then give 20 * 0.5 * 0.1 = 1 position.
    const double perPixel = double(slider_->maximum() - slider_->minimum()) / span;
    return option.upsideDown ? -perPixel : perPixel;
}

void FineSliderDrag::press(const QMouseEvent* event, bool relative)
{
    pressed_ = event->button() == Qt::LeftButton;
    relative_ = relative;
    carryOnFrom(event);
}

void FineSliderDrag::carryOnFrom(const QMouseEvent* event)
{
    lastPointer_ = pointerAlong(event);
    position_ = slider_->sliderPosition();
}

bool FineSliderDrag::move(const QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton))
        return false;
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    const double pointer = pointerAlong(event);
    if (!fine && !relative_) {
        // Kept current so that the first move with Shift counts only the travel since the previous
        // event, not since the press.
        lastPointer_ = pointer;
        return false;
    }
    if (!relative_) {
        // On from where QSlider's own drag left the handle.
        position_ = slider_->sliderPosition();
        relative_ = true;
    }
    // Step by step, so that a handle held at an end leaves it as soon as
    // the pointer turns back.
    const double speed = fine ? FineFactor : 1.0;
    position_ = positionAt(pointer, speed);
    lastPointer_ = pointer;
    slider_->setSliderPosition(int(std::lround(position_)));
    return true;
}

double FineSliderDrag::positionFor(const QMouseEvent* event) const
{
    if (!pressed_ || !relative_)
        return slider_->sliderPosition();
    return positionAt(pointerAlong(event), 1.0);
}

double FineSliderDrag::positionAt(double pointer, double speed) const
{
    return std::clamp(position_ + (pointer - lastPointer_) * positionsPerPixel() * speed, double(slider_->minimum()),
                      double(slider_->maximum()));
}

void FineSliderDrag::follow(const QMouseEvent* event)
{
    // Comes before lastPointer_ changes, because positionFor measures the travel from the old one.
    position_ = positionFor(event);
    lastPointer_ = pointerAlong(event);
}

void FineSliderDrag::release()
{
    pressed_ = false;
    relative_ = false;
}
