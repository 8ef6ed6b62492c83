#pragma once

#include "Vector2.h"

namespace amplon {

// What the analysis stage finds once per render and the resize steps read:
// the focus point (fractions of the analysed image) and the JPEG block grid.
struct WholeImageAnalysisResult
{
    bool valid = false;
    // Phase of the 8 x 8 grid, each 0 .. 7, counted from gridOrigin.
    int blockGridOffset[2] = {0, 0};
    // Where the measured image started: the grid's frame.
    Vector2<int> gridOrigin = Vector2<int>(0, 0);
    float blockiness = 0.0f;
    Vector2<double> focusPoint = Vector2<double>(0.5, 0.5);
};

} // namespace amplon
