#pragma once

// The mapping between a slider control's values and its slider positions:
// linear, or in two linear pieces with a pivot value placed at a fraction of
// the travel. Degenerate ranges and pivots at an end give finite results.
struct SliderMapping
{
    double minimum = 0.0;
    double maximum = 100.0;
    double positionMinimum = 0.0;
    double positionMaximum = 100.0;
    // 0: linear.
    double pivotFraction = 0.0;
    double pivotValue = 0.0;

    // NaN counts as 0; the value is clamped to the range; the position is
    // truncated toward zero.
    int positionForValue(double value) const;
    // Clamped to the range.
    double valueForPosition(int position) const;
};
