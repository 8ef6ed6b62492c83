#pragma once

#include "CropRotateValue.h"

#include <QPointF>
#include <QSize>
#include <QSizeF>

// A crop box of the crop-and-rotate tool: centre in image pixels (y down),
// width and height before the turn.
struct CropFrame
{
    QPointF centre;
    double width = 0;
    double height = 0;
    // For a frame taken when a rotation drag begins: the value it was taken
    // from, given back as it was when the drag turns back to its angle.
    CropRotateValue start;
};

// The crop box of the crop-and-rotate tool: what the five numbers of a crop
// value mean as a turned box, turning it and keeping it in the image.
class CropBoxGeometry
{
public:
    // The box a value describes, from its corners truncated to whole pixels
    // (the way the box is read back between turns).
    static CropFrame frameOf(const CropRotateValue& value, const QSizeF& image);
    // The box a value describes, from its exact corners, with the value
    // kept: the frame a rotation drag turns.
    static CropFrame dragFrameOf(const CropRotateValue& value, const QSizeF& image);
    // Turns current to value degrees, limited to -45..45. saved, during a
    // rotation drag, is the box taken at its start (dragFrameOf), so that
    // turning back restores it: at the start angle the value comes back
    // exactly. Outside a drag a jump of 80 degrees or more (-44 to 45, say)
    // is not a turn: the angle stays and the box is only refitted.
    // False, with current kept, when value is the current angle or the
    // image has no size.
    static bool turn(CropRotateValue& current, double value, bool dragging, const CropFrame* saved,
                     const QSizeF& image);
    // The box of value moved so that its centre is centre (image
    // fractions), then back inside an image of pixels where a corner left
    // it. Unchanged for an image without a pixel size.
    static CropRotateValue centredOn(const CropRotateValue& value, const QPointF& centre, const QSize& pixels);
    // The angle that levels a line drawn at lineAngle degrees (counter-
    // clockwise on the screen) over an image turned by currentAngle: a line
    // within 45 degrees of the horizontal is made horizontal, a steeper one
    // vertical.
    static double levelAngle(double currentAngle, double lineAngle);
    // Shrinks the box about its centre until its corners lie in the image.
    static void fitInsideImage(CropRotateValue& current, const QSizeF& image);
};
