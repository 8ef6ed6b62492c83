#pragma once

#include <limits>

#include "Line2.h"

// One side of a turned crop: the points line.PointAlongLine(t) for t in
// tMin .. tMax, in the crop plane (x right, y up, in pixels).
struct CropEdge
{
    Line2<float> line;
    float tMin = -std::numeric_limits<float>::max();
    float tMax = std::numeric_limits<float>::max();
};
