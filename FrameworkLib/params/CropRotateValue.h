#pragma once

#include "CropAndRotationParameters.h"
#include "IntRect.h"

#include <QSize>
#include <QString>

class MediaParams;

// The crop-and-rotate value of an edit ("CrRt"): a rotation angle in degrees
// and two corners of the turned crop box as fractions of the image (left and
// top the corner shown top left, right and bottom the one shown bottom
// right), written as "{angle,left,top,right,bottom}". `isSet` tells whether
// a text gave a value. Texts come from sidecars, presets and the catalog:
// read them with sanitize.
class CropRotateValue
{
public:
    CropRotateValue() = default;
    // With sanitize the text is first repaired by `sanitized`. The empty text
    // is the identity, set. A text of five numbers is read as they stand
    // (non-finite numbers are refused); anything else leaves the identity
    // unset.
    CropRotateValue(const QString &text, bool sanitize);

    // The value as the imaging core's crop parameters.
    CropAndRotationParameters parameters() const;
    // The text form; the empty text when unset.
    QString toString(bool sanitize = false) const;
    // A text repaired for use: edges clamped into the image, the empty text
    // when no usable crop can come of it (a number that is not one, an angle
    // beyond 45 degrees, a box collapsed onto an edge), the identity's text
    // when it is not a list of five.
    static QString sanitized(const QString &text);
    bool isModified() const;
    static bool isModifiedText(const QString &text);

    // The value between the orientation an image is stored in and the one it
    // is shown in, for the quarter turns 6 and 8 (other codes keep it).
    // displayedSize: the size of the frame the value crops, as shown. A
    // frame that is not usable keeps the value.
    static CropRotateValue toDisplayOrientation(const CropRotateValue &value, int orientation, QSize displayedSize);
    static CropRotateValue toStoredOrientation(const CropRotateValue &value, int orientation, QSize displayedSize);
    // Whether a frame of that size can be converted in: at least a pixel and
    // at most the imaging core's largest side.
    static bool isUsableFrame(QSize size);
    // Keeps the same region cropped in `edit` after the image, of pixel size
    // `size` before the change, turned a quarter or was mirrored.
    static void applyOrientationChange(MediaParams &edit, bool rotateClockwise, bool rotateCounterClockwise,
                                       bool mirrorHorizontally, bool mirrorVertically, QSize size);
    // Registers applyOrientationChange as the crop's orientation transform.
    static void installEditServices();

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
