#pragma once

#include <QString>

// How a slider control looks and maps its values; passed by value to the
// control's constructor.
struct SliderDescription
{
    QString label;
    QString toolTip;
    double minimum = 0.0;
    double maximum = 100.0;
    // Fraction of the travel (0..1) at which pivotValue sits; 0 is linear,
    // and values outside 0..1 count as 0.
    double pivotFraction = 0.0;
    // Outside the range it becomes the minimum.
    double pivotValue = 0.0;
    // Arrow-key step of the edit box (rounded for integer controls).
    double step = 1.0;
    bool integerMode = true;
    // -1: label left of the slider at its natural width; 0: label above the
    // slider (left out when empty); above 0: label left with this width.
    int labelWidth = -1;
    // Decimals of a decimal control.
    int decimals = 2;
};
