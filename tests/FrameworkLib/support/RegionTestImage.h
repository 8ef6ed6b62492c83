#pragma once

#include "IntRect.h"

#include <QPointF>

#include <cmath>

// The image the gradient-region tests place their regions on: 3000 x 2000
// pixels, diagonal sqrt(13e6), middle (1500, 1000).
namespace RegionTestImage {

const IntRect kImage(0, 0, 3000, 2000);
const double kD = std::sqrt(13.0e6);
const QPointF kMiddle(1500, 1000);

// The pixel at a position in diagonal units from the image middle.
inline QPointF pixel(double x, double y)
{
    return kMiddle + QPointF(x, y) * kD;
}

} // namespace RegionTestImage
