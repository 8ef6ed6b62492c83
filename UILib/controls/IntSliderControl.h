/*
 * Declares a slider control with integer limits, built with or without pivot numbers from one
 * shared description.
 */
#pragma once

#include "SliderControl.h"

// A slider control of whole numbers (most adjustments: -100..100, 0..100).
class IntSliderControl : public SliderControl
{
    Q_OBJECT

public:
    IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum,
                     int labelWidth);
    // Two doubles before the label width tell this form apart: eight arguments instead of six.
    IntSliderControl(int key, const QString& label, const QString& toolTip, int minimum, int maximum,
                     double pivotFraction, double pivotValue, int labelWidth);

    // Public and static, so the same description can be had without creating a control.
    static SliderDescription description(const QString& label, const QString& toolTip, int minimum, int maximum,
                                         double pivotFraction, double pivotValue, int labelWidth);
};
