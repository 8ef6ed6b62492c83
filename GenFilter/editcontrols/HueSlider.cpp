/*
 * Paints the hue track behind the slider and turns arrow keys into hue steps. hoveredSlider gives
 * the slider under the pointer, and handleArrowKey tells whether it used the key event handed to
 * it. A new saturation or brightness shows only after updateHueImage and a repaint.
 */
#include "HueSlider.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Shared by all hue sliders; leaveEvent and the destructor clear it only while it still points to
// their own slider, so one entered since is kept.
HueSlider* hovered = nullptr;

}  // namespace

HueSlider::HueSlider(QWidget* parent)
    : CustomSlider(Qt::Horizontal, parent)
    , hueImage_(360, 1, QImage::Format_RGB32)
{
    setProperty("HueSlider", true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    updateHueImage();
}

HueSlider::~HueSlider()
{
    if (hovered == this)
        hovered = nullptr;
}

HueSlider* HueSlider::hoveredSlider()
{
    return hovered;
}

void HueSlider::updateHueImage()
{
    for (int i = 0; i < 360; ++i)
        hueImage_.setPixel(i, 0, QColor::fromHsv(i, saturation_, value_, 255).rgb());
}

bool HueSlider::handleArrowKey(QKeyEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    int const key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Up && key != Qt::Key_Right && key != Qt::Key_Down)
        return false;
    // Arrow keys carry the keypad flag on some platforms, and with it they would match none of the
    // cases below.
    Qt::KeyboardModifiers const modifiers = event->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (modifiers == Qt::NoModifier)
        step = 10;
    else if (modifiers == Qt::AltModifier)
        step = 2;
    else if (modifiers == Qt::ShiftModifier)
        step = 30;
    else
        return false;
    // The release of a used key is taken too, without a second step.
    if (event->type() == QEvent::KeyRelease)
        return true;
    // From hue 5, Left gives -5; its remainder is -5, and adding 360 brings it to 355.
    int const hue = value() + ((key == Qt::Key_Up || key == Qt::Key_Right) ? step : -step);
    // Round the circle: 355 + 10 is 5, not a hue the slider cannot show.
    emit valueChanged(((hue % 360) + 360) % 360);
    return true;
}

void HueSlider::enterEvent(QEvent* event)
{
    hovered = this;
    CustomSlider::enterEvent(event);
}

void HueSlider::leaveEvent(QEvent* event)
{
    if (hovered == this)
        hovered = nullptr;
    CustomSlider::leaveEvent(event);
}

void HueSlider::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before the base class paints the same widget.
        QPainter painter(this);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(1, 9, width() - 2, height() - 17), 2, 2);
        painter.setClipPath(clip);
        if (isEnabled())
            painter.drawImage(rect(), hueImage_);
        else
            painter.fillRect(rect(), QColor(0x66, 0x66, 0x66));
    }
    CustomSlider::paintEvent(event);
}
