/*
 * Moves a point stored as text along with a turn or mirroring of the picture: the text is parsed,
 * mapped as fractions of width and height, and written back as text. The mapping runs through the
 * shared OrientationTransforms instance once it has been installed there.
 */
#include "ProtectLocation.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"
#include "ParsePointText.h"

namespace {

const int kProtectPoint = fourCharCode("TLcp");

} // namespace

QString formatPointF(float x, float y)
{
    return QStringLiteral("%1 %2").arg(double(x), 0, 'g', 6).arg(double(y), 0, 'g', 6);
}

void transformProtectLocation(MediaParams& edit, bool turnClockwise, bool turnCounterClockwise, bool flipHorizontal,
                              bool flipVertical)
{
    if (!turnClockwise && !turnCounterClockwise && !flipHorizontal && !flipVertical)
        return;
    // The point may come from the global values, but the result is written to the current layer.
    if (!edit.currentLayer().values.contains(kProtectPoint) && !edit.global().values.contains(kProtectPoint))
        return;
    const QPointF point = parsePointText(edit.value(kProtectPoint).toString());
    // A damaged part reads as 0, as the render reads it, and turns with it.
    double x = point.x();
    double y = point.y();
    // The top edge becomes the left one: (0.2, 0.3) goes to (0.3, 0.8).
    if (turnCounterClockwise) {
        const double turned = 1 - x;
        x = y;
        y = turned;
    }
    // Here (0.2, 0.3) goes to (0.7, 0.2). With both turn flags set the two steps cancel out.
    if (turnClockwise) {
        const double turned = 1 - y;
        y = x;
        x = turned;
    }
    // Mirroring follows the turn, so it acts on the axes of the turned picture.
    if (flipHorizontal)
        x = 1 - x;
    if (flipVertical)
        y = 1 - y;
    edit.setValue(edit.currentLayerIndex(), kProtectPoint, formatPointF(float(x), float(y)));
}

void installProtectLocationEditServices()
{
    OrientationTransforms::instance().textures = &transformProtectLocation;
}
