#include "OrientedInputArea.h"

#include "FourCharCode.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"

void OrientedInputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                       IntRect& inputArea, double inverseScale)
{
    // The hint is at source scale; the frame is wanted at output scale.
    IntRect const frame = inverseScale > 0.0 ? inputAreaHint.ScaledWithRounding(1.0 / inverseScale) : inputAreaHint;
    bool ok = false;
    int code = params.value(fourCharCode("InOr")).toInt(&ok);
    if (!ok)
        code = 0;
    StoredToOrientedRect(code, frame, outputArea, inputArea);
}
