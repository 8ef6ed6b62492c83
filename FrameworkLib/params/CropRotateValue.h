#pragma once

#include "CropAndRotationParameters.h"
#include "IntRect.h"

#include <QString>

// The crop-and-rotate value of an edit ("CrRt"): a rotation angle in degrees
// and the crop edges as fractions of the image, written as
// "{angle, left, top, right, bottom}". `isSet` tells whether a text gave a value.
class CropRotateValue
{
public:
    CropRotateValue() = default;
    // Reads the text form. With sanitize the angle is limited to -45..45 and
    // the edges to 0..1; a text that then gives no crop of positive size
    // keeps the defaults. Any text that does not read leaves the defaults.
    CropRotateValue(const QString &text, bool sanitize);

    // The value as the imaging core's crop parameters.
    CropAndRotationParameters parameters() const;
    QString toString() const;

    // The box of width w and height h around centre (image pixels, y down)
    // turned by angle degrees, on an image of width W and height H: its
    // corner shown top left is centre + R(-angle)(-w/2, -h/2).
    static CropRotateValue fromBox(double cx, double cy, double w, double h, double angle, double W, double H);
    // A box of the size of `box` centred in `image` and turned by angle
    // (limited to -45..45), for the media cache. Unset when the box's
    // diagonal reaches either side of the image: it would not fit turned.
    static CropRotateValue cropForRotation(const IntRect &image, const IntRect &box, float angle);

    double angle = 0.0;
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    bool isSet = false;
};
