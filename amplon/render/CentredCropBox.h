#pragma once

#include "Vector2.h"

namespace amplon {

// A crop box in fractions of the source: left, top, width, height.
struct CropBox
{
    double left = 0.0;
    double top = 0.0;
    double width = 1.0;
    double height = 1.0;
};

// The largest box of the target's proportions (its longer relative side 1)
// centred on the focus point (fractions) and then moved inside the unit
// square. A source or target without area gives the whole square.
CropBox CentredCropBox(Vector2<int> const& sourceSize, Vector2<int> const& targetSize, Vector2<double> const& focus);

} // namespace amplon
