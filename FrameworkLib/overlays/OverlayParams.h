#pragma once

#include <QTransform>

class MediaParams;

// Keeps the three overlay layers of an edit ("TLLy", "TBLy", "TDLy") in step
// with a quarter turn or mirror of the image: positions turn or mirror with
// it and angles follow. Each applied change is written back at once.
void rotateOverlayParams(MediaParams& edit, bool clockwise, bool counterClockwise, bool flipHorizontal,
                         bool flipVertical);

// Registers rotateOverlayParams as the edit's orientation transform of the
// overlay layers (once, at start-up).
void installOverlayEditServices();

// A new edit holding only the overlay layers of source, carried over to
// another framing: positions (centred coordinates, -1..1) mapped through the
// transform, zoom multiplied by the factor (at most 4), the angle change
// taken off the angle.
MediaParams transformOverlayParams(MediaParams const& source, QTransform const& transform, double zoomFactor,
                                   float angleChange);
