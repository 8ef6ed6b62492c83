#pragma once

#include "CropAndRotationParameters.h"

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

    double angle = 0.0;
    double left = 0.0;
    double top = 0.0;
    double right = 1.0;
    double bottom = 1.0;
    bool isSet = false;
};
