/*
 * Rewrites the overlay layers stored as text in an edit when the image is turned, mirrored or
 * reframed. Both transforms go key by key: a key the edit does not hold is skipped, the others are
 * parsed into a temporary SingleLayer, changed and serialised again. One writes back into the
 * given edit, the other fills a new one. installOverlayEditServices hooks the first into the
 * orientation transforms and has to run before they are expected to move overlays.
 */
#include "OverlayParams.h"

#include "MediaParams.h"
#include "OrientationTransforms.h"
#include "SingleLayer.h"

#include <algorithm>

namespace
{

int const kOverlayKeys[3] = {MediaParams::stringToKey(QStringLiteral("TLLy")),
                             MediaParams::stringToKey(QStringLiteral("TBLy")),
                             MediaParams::stringToKey(QStringLiteral("TDLy"))};

// Looks for a value stored in the global set or in the current layer. Without this test the
// callers would store layers under keys the edit never held.
bool holds(MediaParams const& edit, int key)
{
    if (edit.global().values.contains(key))
        return true;
    return edit.isValidLayerIndex(edit.currentLayerIndex()) &&
           edit.layers().at(edit.currentLayerIndex()).values.contains(key);
}

}  // namespace

void rotateOverlayParams(MediaParams& edit, bool clockwise, bool counterClockwise, bool flipHorizontal,
                         bool flipVertical)
{
    for (int key : kOverlayKeys) {
        if (!holds(edit, key))
            continue;
        SingleLayer layer;
        layer.fromString(edit.value(key).toString());
        if (counterClockwise || clockwise) {
            // Both old coordinates are needed for the new pair, hence the copies:
            // counter-clockwise takes (0.5, 0.25) to (0.25, -0.5).
            float const x = layer.positionX;
            float const y = layer.positionY;
            if (counterClockwise) {
                layer.positionX = y;
                layer.positionY = -x;
                layer.angle += 90.0f;
            } else {
                layer.positionX = -y;
                layer.positionY = x;
                layer.angle -= 90.0f;
            }
            edit.setValue(key, layer.toString());
        }
        if (flipHorizontal) {
            layer.positionX = -layer.positionX;
            // A mirror reverses the sense of rotation, so 30 degrees becomes -30. It acts on the
            // layer as already turned above.
            layer.angle = -layer.angle;
            layer.flipHorizontal = !layer.flipHorizontal;
            edit.setValue(key, layer.toString());
        }
        if (flipVertical) {
            layer.positionY = -layer.positionY;
            layer.angle = -layer.angle;
            layer.flipVertical = !layer.flipVertical;
            edit.setValue(key, layer.toString());
        }
    }
}

MediaParams transformOverlayParams(MediaParams const& source, QTransform const& transform, double zoomFactor,
                                   float angleChange)
{
    MediaParams result;
    for (int key : kOverlayKeys) {
        if (!holds(source, key))
            continue;
        SingleLayer layer;
        layer.fromString(source.value(key).toString());
        QPointF const moved = transform.map(QPointF(layer.positionX, layer.positionY));
        layer.positionX = float(moved.x());
        layer.positionY = float(moved.y());
        layer.setZoom(float(double(layer.zoom) * zoomFactor));
        layer.angle -= angleChange;
        result.setValue(key, layer.toString());
    }
    return result;
}

void installOverlayEditServices()
{
    OrientationTransforms::instance().layerRegions = &rotateOverlayParams;
}
