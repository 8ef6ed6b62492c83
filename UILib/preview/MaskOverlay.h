#pragma once

#include "DisplayParams.h"

#include <QBrush>
#include <QImage>
#include <QPoint>

// Draws a layer's mask into a render, in one of the overlay styles: 0, 2 and
// 3 tint the masked area, 1 shows the mask alone, 4 shows the masked area
// over a checkerboard under the faded image.
class MaskOverlay
{
public:
    // mask is drawn at offset in image's coordinates. Any mask format is
    // taken (it becomes 8-bit grey first). False, with image unchanged, for
    // a mode outside 0 to 4 or a null mask.
    static bool composite(QImage& image, const QImage& mask, const QPoint& offset,
                          const DisplayParams::ColorRangeOverlay& settings);
    // 10 x 10: white, light grey 5 x 5 squares top-left and bottom-right.
    static QBrush checkerBrush();
};
