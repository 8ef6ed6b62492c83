#pragma once

#include "CropEdge.h"

// The four sides of a turned crop. After a complete computation every edge
// runs from tMin = 0 to tMax = its length: top from the top-left to the
// top-right corner, bottom from bottom-left to bottom-right, left from
// top-left to bottom-left, right from top-right to bottom-right.
struct CroppedAndRotatedEdges
{
    CropEdge top;
    CropEdge bottom;
    CropEdge left;
    CropEdge right;
};
