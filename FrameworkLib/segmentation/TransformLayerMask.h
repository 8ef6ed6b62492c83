#pragma once

class MediaParams;
class QTransform;

// A copy of the edit whose current layer's brushed mask ("BRst"), when the
// layer holds one, follows a change of the picture's frame: stroke points
// through pointTransform, regions through regionTransform, stroke widths
// and region sizes scaled by the two factors. Without a mask the copy is
// the edit unchanged.
MediaParams TransformLayerMask(const MediaParams& edit, const QTransform& pointTransform,
                               const QTransform& regionTransform, double widthFactor, double regionFactor);
