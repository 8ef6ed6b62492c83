#pragma once

#include "CustomSlider.h"

#include <QImage>

class QKeyEvent;

// A hue slider (0..359) whose track is the spectrum of hues at the colour's
// saturation and brightness. The arrow keys step the hue while the pointer
// is over it, round the hue circle.
class HueSlider : public CustomSlider
{
public:
    explicit HueSlider(QWidget* parent = nullptr);
    ~HueSlider() override;

    void setSaturation(int saturation) { saturation_ = saturation; }
    void setColorValue(int value) { value_ = value; }
    int saturation() const { return saturation_; }
    int colorValue() const { return value_; }
    const QImage& hueImage() const { return hueImage_; }
    void updateHueImage();

    // Steps of 10, 2 with Alt, 30 with Shift: a press reports the stepped hue
    // through valueChanged without moving the handle. True when used.
    bool handleArrowKey(QKeyEvent* event);

    // The hue slider under the pointer, or null.
    static HueSlider* hoveredSlider();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage hueImage_;
    int saturation_ = 255;
    int value_ = 255;
};
