/*
 * Derives a crop box from proportions alone, then slides it towards the focus point.
 */
#include "CentredCropBox.h"

#include <algorithm>
#include <cmath>

namespace amplon {

CropBox CentredCropBox(Vector2<int> const& sourceSize, Vector2<int> const& targetSize, Vector2<double> const& focus)
{
    CropBox box;
    if (sourceSize.x < 1 || sourceSize.y < 1 || targetSize.x < 1 || targetSize.y < 1)
        return box;
    double const target = double(targetSize.x) / targetSize.y;
    double const source = double(sourceSize.x) / sourceSize.y;
    // Source 200 x 100 (2.0) and target 100 x 100 (1.0): the width becomes 0.5, the height stays
    // 1.
    if (target >= source)
        box.height = source / target;
    else
        box.width = target / source;
    auto place = [](double centre, double extent) {
        double const c = std::isfinite(centre) ? centre : 0.5;
        // Focus 0.9 with extent 0.5 asks for 0.65 and is held at 0.5.
        return std::clamp(c - extent / 2.0, 0.0, 1.0 - extent);
    };
    box.left = place(focus.x, box.width);
    box.top = place(focus.y, box.height);
    return box;
}

} // namespace amplon
