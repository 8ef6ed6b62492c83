#pragma once

#include "HoverButton.h"

#include <QRgb>

// A histogram's clipping toggle: a triangle in a framed square, drawn in a
// colour the histogram sets from its data.
class ClippingButton : public HoverButton
{
    Q_OBJECT

public:
    explicit ClippingButton(QWidget* parent = nullptr);

    void setColor(QRgb colour);
    QRgb color() const { return colour_; }
    // The 40 x 40 picture of the icon for a colour.
    static QPixmap iconPixmap(QRgb colour);

private:
    QRgb colour_ = 0;
};
