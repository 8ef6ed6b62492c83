#pragma once

#include <QString>

class MediaParams;

// "x y" with both numbers in general format, six significant digits: the
// text form of the overlays' protected point ("TLcp") and other points.
QString formatPointF(float x, float y);

// Keeps the overlays' protected point ("TLcp", fractions of the image's
// width and height) of the edit's current layer on the same spot of the
// picture when the image turns a quarter or is mirrored. Nothing happens
// when the edit holds no point or none of the flags is set.
void transformProtectLocation(MediaParams& edit, bool turnClockwise, bool turnCounterClockwise, bool flipHorizontal,
                              bool flipVertical);

// Registers transformProtectLocation as the edit's orientation transform of
// the protected point (once, at start-up).
void installProtectLocationEditServices();
